#include "net/client/client.hpp"
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::LoopHarness;

TEST(Connection, TheLoopConnectsToTheBackendAtStart) {
    LoopHarness h;
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    EXPECT_TRUE(h.read([&](const q::AppState& s) {
        return s.connection.status == "Connected to server" && s.connection.client->base_url == h.backend().base_url();
    }));
}

TEST(Connection, TrailingSlashesLeaveTheBaseUrl) {
    LoopHarness::Options o;
    o.api_url = "http://127.0.0.1:9//";
    LoopHarness h(o);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.connection.client && s.connection.client->base_url == "http://127.0.0.1:9";
    }));
}

TEST(DeepLink, ALinkBeforeTheClientWaitsForServerConnected) {
    q::AppState s;
    EXPECT_TRUE(q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/first"}}).is_none());
    q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/abc"}});
    EXPECT_EQ(s.links.pending_link, "ozmira://join/abc");

    auto handle = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    q::Effect e = q::update::reduce(s, q::ConnectionMsg{msg::ServerConnected{handle}});
    EXPECT_EQ(s.connection.client, handle);
    EXPECT_FALSE(s.links.pending_link);
    const auto* job = e.job();
    ASSERT_TRUE(job);
    const auto& emitted = *std::get<q::job::Emit>(*job).msg;
    EXPECT_EQ(std::get<msg::OpenLink>(std::get<q::LinksMsg>(emitted)).link, "ozmira://join/abc");

    // With the client up, nothing is kept back any more.
    q::update::reduce(s, q::LinksMsg{msg::OpenLink{"ozmira://join/later"}});
    EXPECT_FALSE(s.links.pending_link);
    EXPECT_TRUE(q::update::reduce(s, q::ConnectionMsg{msg::ServerConnected{handle}}).is_none());
}

TEST(IgnoredMessages, ChangeNothingAndStartNothing) {
    q::AppState s;
    s.set_toast("kept");
    const q::StateMsg ignored[] = {q::ConnectionMsg{msg::PublicKeyPublished{}}, q::WindowMsg{msg::HeartbeatDone{}}};
    for (const auto& m : ignored) {
        EXPECT_TRUE(q::update::reduce(s, m).is_none());
        EXPECT_EQ(s.toast.toast, "kept");
        EXPECT_EQ(s.window.window_request, q::WindowNone);
    }
}
