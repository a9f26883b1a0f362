#include <gtest/gtest.h>

#include "net/peer/relay_notice.hpp"
#include "util/env_guard.hpp"

namespace quorvane::peer {
namespace {

TEST(RelayNotice, DropWordsInAnyCase) {
    const struct { const char* text; bool drop; } cases[] = {
        {"io error: Connection RESET by peer", true},
        {"connection failed: relay: timeout: waiting for relay peer timed out", true},
        {"io error: Broken pipe", true},
        {"relay error: WebSocket protocol error", true},
        {"tls: received close_notify", true},
        {"invalid invite: room_id must be 8..64 characters", false},
        {"identity error: remote static key does not match the expected peer key", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_relay_drop_error(c.text), c.drop) << c.text;
}

TEST(RelayNotice, OnlyDropsBecomeTheNotice) {
    EXPECT_EQ(describe_relay_error("invalid invite: bad"), "invalid invite: bad");
    const std::string notice = describe_relay_error("io error: connection reset");
    // The transport's words stay in the log.
    EXPECT_EQ(notice, "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)");
}

TEST(RelayNotice, TheRelayComesFromTheEnvironmentOrTheBuiltInDefault) {
    const struct { const char* value; std::string expected; } cases[] = {
        {nullptr, std::string(default_relay_url)},
        {"   ", std::string(default_relay_url)},
        {" wss://relay.example/ ", "wss://relay.example"},
        {"gopher://x", "error: invalid invite: unsupported relay URL scheme in `gopher://x` (use ws/wss/http/https or bare host)"},
    };
    for (const auto& c : cases) {
        EnvGuard env("TESSALOY_RELAY", c.value);
        auto url = peer_relay_url();
        EXPECT_EQ(url ? *url : "error: " + url.error(), c.expected) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
}  // namespace quorvane::peer
