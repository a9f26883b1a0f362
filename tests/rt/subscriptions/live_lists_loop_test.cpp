// The live lists in the whole client: the real loop restores a saved sign-in, the subscription
// set starts the lists, and the state follows the loopback backend until the user signs out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "crypto/stores/local_settings.hpp"
#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;
using namespace std::chrono_literals;
using quorvane::testing::LoopHarness;

namespace {

std::size_t gets_of(LoopHarness& h, std::string_view path) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) n += r.method == "GET" && r.target == path;
    return n;
}

TEST(LiveListsLoop, FriendRequestsFollowTheBackendUntilSignOut) {
    auto social = std::make_shared<fx::SocialState>();
    LoopHarness::Options o;
    o.serve = [social](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_social_routes(b, social);
        b.with_data([&](fx::BackendData&) {
            social->add_user("u-alice", "alice", "tok-alice", {{"email_verified", true}});
            social->add_user("u-bob", "bob");
            social->add_user("u-carol", "carol");
            social->befriend("u-alice", "u-bob");
        });
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-alice"); };
    LoopHarness h(o);

    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.friends.size() == 1 && s.friends.friends[0].user_id == "u-bob";
    }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.friends.incoming_requests.empty(); }));

    // Carol asks; the backend announces it on the socket and the list follows at once.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return h.backend().open_sockets() > 0; }));
    h.backend().with_data([&](fx::BackendData&) { social->request("u-carol", "u-alice", "hi"); });
    h.backend().push_socket_text(R"({"type":"friend_request.created"})");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests.size() == 1; }));

    // Signed out, nothing is fetched any more, whatever the backend announces.
    h.post(q::ConnectionMsg{q::msg::SignOut{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.connection.session; }));
    std::this_thread::sleep_for(200ms);  // a fetch already under way may still land
    const auto fetched = gets_of(h, "/friends");
    h.backend().push_socket_text(R"({"type":"friend_request.created"})");
    std::this_thread::sleep_for(1500ms);  // past the shipped debounce
    EXPECT_EQ(gets_of(h, "/friends"), fetched);
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.friends.friends.empty(); }));
}

}  // namespace
