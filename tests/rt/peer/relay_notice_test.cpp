#include <gtest/gtest.h>

#include "net/peer/relay_notice.hpp"
#include "rt/peer/peer_link_context.hpp"
#include "util/env_guard.hpp"

namespace quorvane::peer {
namespace {

// The transport's kinds, not its words, say what failed: a dropped connection is tried again at
// once, a key or an invite that is wrong is not.
TEST(LinkFaults, KindsDecideWhatIsTriedAgain) {
    using K = tessaloy::ErrorKind;
    const struct {
        K kind;
        LinkFailure failure;
        bool again;
    } cases[] = {
        {K::Io, LinkFailure::Dropped, true},
        {K::Timeout, LinkFailure::Dropped, true},
        {K::Relay, LinkFailure::Dropped, true},
        {K::ConnectionFailed, LinkFailure::Dropped, true},
        // A relay whose certificate does not verify is no network's fault: the link ends, and
        // starts again on its back-off.
        {K::UntrustedCertificate, LinkFailure::RelayUntrusted, false},
        {K::Identity, LinkFailure::KeyChanged, false},
        {K::InvalidInvite, LinkFailure::OfferUnreadable, false},
        {K::InviteExpired, LinkFailure::OfferUnreadable, false},
        {K::Crypto, LinkFailure::SetupFailed, false},
        {K::Protocol, LinkFailure::SetupFailed, false},
        {K::Session, LinkFailure::SetupFailed, false},
    };
    for (const auto& c : cases) {
        const tessaloy::TransportError error{c.kind, "connection reset by peer"};
        const LinkFault fault = detail::fault_of(error);
        EXPECT_EQ(fault.failure, c.failure) << error.to_string();
        EXPECT_EQ(detail::worth_retrying(fault), c.again) << error.to_string();
        EXPECT_EQ(fault.detail, error.to_string()) << "the words go to the log whole";
    }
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
