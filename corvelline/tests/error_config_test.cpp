#include <gtest/gtest.h>

#include "tessaloy/config.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {
namespace {

TEST(TransportError, DisplayIsPrefixAndDetail) {
  struct Case { TransportError e; std::string text; };
  const Case cases[] = {
      {TransportError::invalid_invite("x"), "invalid invite: x"},
      {TransportError::invite_expired(0), "invite expired at unix 0"},
      {TransportError::invite_expired(1700000000), "invite expired at unix 1700000000"},
      {TransportError::invalid_credentials("x"), "invalid credentials: x"},
      {TransportError::io(std::make_error_code(std::errc::connection_refused)),
       "io error: " + std::make_error_code(std::errc::connection_refused).message()},
      {TransportError::crypto("x"), "crypto error: x"},
      {TransportError::framing("fragment too short"), "framing error: fragment too short"},
      {TransportError::session("x"), "session error: x"},
      {TransportError::timeout("x"), "timeout: x"},
      {TransportError::connection_failed("x"), "connection failed: x"},
      {TransportError::relay("x"), "relay error: x"},
      {TransportError::protocol("x"), "protocol error: x"},
      {TransportError::identity("x"), "identity error: x"},
      {TransportError::untrusted_certificate("x"), "untrusted certificate: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.e.to_string(), c.text);
}

TEST(NodeConfig, DefaultsAreTheShippedValues) {
  NodeConfig c = NodeConfig::defaults();
  EXPECT_EQ(c.handshake_timeout, std::chrono::seconds(30));
  ASSERT_TRUE(c.io_timeout.has_value());
  EXPECT_EQ(*c.io_timeout, std::chrono::seconds(300));
  EXPECT_EQ(c.max_message_size, 26214400u);
  EXPECT_TRUE(c.use_identity);
  EXPECT_EQ(c.dial_timeout, std::chrono::seconds(3));
  EXPECT_EQ(c.relay_wait, std::chrono::seconds(120));
  ASSERT_TRUE(c.accept_timeout.has_value());
  EXPECT_EQ(*c.accept_timeout, std::chrono::seconds(180));
  EXPECT_TRUE(c.try_direct);
  EXPECT_FALSE(c.force_relay);
}

}  // namespace
}  // namespace tessaloy
