/*
 * Checks how relay addresses are normalized, read from the environment and extended to room URLs,
 * and how lines of relay text are classified. The tables compare exact results, error texts
 * included. The environment test changes TESSALOY_RELAY for the whole process and removes it at
 * the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {
namespace {

std::string normalized(std::string_view in) {
  auto r = normalize_relay_url(in);
  return r ? *r : r.error().to_string();
}

TEST(RelayAddress, Normalize) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", "invalid invite: relay URL is empty"},
      {"   ", "invalid invite: relay URL is empty"},
      {"/", "invalid invite: relay URL is empty"},
      {"///", "invalid invite: relay URL is empty"},
      {"wss://", "invalid invite: relay URL missing host"},
      {"ws:///", "invalid invite: relay URL missing host"},
      {"https://", "invalid invite: relay URL missing host"},
      {"http:////", "invalid invite: relay URL missing host"},
      {"WSS://relay.example/", "invalid invite: unsupported relay URL scheme in `WSS://relay.example` (use ws/wss/http/https or bare host)"},
      {"ftp://x//", "invalid invite: unsupported relay URL scheme in `ftp://x` (use ws/wss/http/https or bare host)"},
      {"relay.example:8443/base", "wss://relay.example:8443/base"},
      {"http://relay.example:8080/base", "ws://relay.example:8080/base"},
      {"https://Relay.Example", "wss://Relay.Example"},
      {"wss://relay.example/path///", "wss://relay.example/path"},
      {" \t wss://relay.example/ \n", "wss://relay.example"},
      {"\xE2\x80\x83ws://r/ \xC2\xA0", "ws://r"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalized(c.in), c.out) << c.in;
  // The base is normalized on the way, so its three slashes leave a single one before v1.
  EXPECT_EQ(*relay_room_url("wss://relay.example/path///", "room_id_1", "tok.en-1"),
            "wss://relay.example/path/v1/room/room_id_1?token=tok.en-1");
  EXPECT_FALSE(relay_room_url("", "a", "b"));
}

TEST(RelayAddress, EnvironmentOverride) {
  struct Case { const char* value; std::optional<std::string> out; };
  // An unusable value gives nullopt, the same as an unset variable, and no error.
  const Case cases[] = {
      {"  ", std::nullopt},
      {"", std::nullopt},
      {"gopher://x", std::nullopt},
      {" relay.example ", "wss://relay.example"},
  };
  for (const auto& c : cases) {
    setenv("TESSALOY_RELAY", c.value, 1);
    EXPECT_EQ(relay_url_from_env(), c.out) << c.value;
  }
  unsetenv("TESSALOY_RELAY");
  EXPECT_EQ(relay_url_from_env(), std::nullopt);
}

TEST(RelayAddress, Classifiers) {
  struct Case { const char* text; bool status, error, joined; };
  // The three answers are independent, and one line can get all of them. Status looks at the start
  // of the trimmed line and respects case, so "still waiting" and "Waiting" fail; the error and
  // joined checks ignore case, and "peer joined" also counts later in a line.
  const Case cases[] = {
      {"\xE2\x8F\xB3 waiting for peer", true, false, false},
      {"\xE2\x9C\x85 peer joined", true, false, true},
      {"\xE2\x9D\x8C room full, peer joined", true, true, true},
      {"  waiting", true, false, false},
      {"peer joined", true, false, true},
      {"Peer joined", false, false, true},
      {"connected to peer", true, false, true},
      {"connected", true, false, false},
      {"Waiting", false, false, false},
      {"still waiting", false, false, false},
      {"ERROR: bad token", false, true, false},
      {"  Error", false, true, false},
      {"erro", false, false, false},
      {"hello", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_relay_status_text(c.text), c.status) << c.text;
    EXPECT_EQ(is_relay_error_text(c.text), c.error) << c.text;
    EXPECT_EQ(is_peer_joined_text(c.text), c.joined) << c.text;
  }
}

}  // namespace
}  // namespace tessaloy
