// The voice room on the headless loop against the loopback backend: opening a server's voice
// channel joins its room, the room's session reports through the state, and leaving tells the
// backend. This loop has no sound devices, so the session reports that it cannot start.
#include <gtest/gtest.h>

#include "one_account.hpp"
#include "routes_servers.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using q::testing::LoopHarness;

namespace {

LoopHarness::Options with_a_voice_channel() {
    auto o = q::testing::one_account::options();
    auto serve = o.serve;
    o.serve = [serve](fx::LoopbackBackend& b) {
        serve(b);
        fx::add_servers_routes(b);
        b.with_data([](fx::BackendData& d) {
            auto& store = d.world.server_store;
            store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "u-ann"}});
            store.members.push_back({{"server_id", "s1"}, {"user_id", "u-ann"}});
            store.channels.push_back({{"id", "v-lounge"}, {"server_id", "s1"}, {"name", "Lounge"}, {"channel_type", "voice"}});
        });
    };
    return o;
}

std::size_t posts_to(LoopHarness& h, const std::string& target) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) n += r.method == "POST" && r.target == target;
    return n;
}

}  // namespace

TEST(VoiceRoomRoad, OpeningAVoiceChannelJoinsItsRoomAndLeavingTellsTheBackend) {
    LoopHarness h(with_a_voice_channel());
    ASSERT_TRUE(q::testing::one_account::sign_in(h));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    h.post(q::ServersMsg{msg::SelectServer{"s1"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.channels.empty(); }));
    h.post(q::ServersMsg{msg::SelectChannel{"v-lounge"}});

    // Joined: the room's session runs and, without devices, says it cannot start; its words
    // reach the room's line and the chat's error line alike (which the channel's own key notice
    // may have held first).
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.voice.voice_channel_id == "v-lounge" && s.voice.voice_status &&
               *s.voice.voice_status != "Connecting voice…" && s.conversations.chat_error == s.voice.voice_status;
    }));
    EXPECT_EQ(posts_to(h, "/conversations/v-lounge/voice/join"), 1u);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.voice.voice_participants.size() == 1 && s.voice.voice_participants[0].user_id == "u-ann";
    }));

    h.post(q::CallsMsg{msg::LeaveVoice{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.toast.toast == "Left voice"; }));
    EXPECT_EQ(posts_to(h, "/conversations/v-lounge/voice/leave"), 1u);
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.voice.voice_channel_id || s.voice.voice_status; }));
}
