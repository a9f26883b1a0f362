// The voice room on the headless loop against the loopback backend: opening a server's voice
// channel joins its room once a microphone and a speaker are there, the room's session reports
// through the state, and leaving tells the backend. Without sound devices nothing is joined.
#include <gtest/gtest.h>

#include "media/scripted_audio.hpp"
#include "one_account.hpp"
#include "routes_servers.hpp"
#include "state/server_area_lines.hpp"
#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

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

// Signed in, the server selected, then its voice channel opened from the list.
void open_the_lounge(LoopHarness& h) {
    ASSERT_TRUE(q::testing::one_account::sign_in(h));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    h.post(q::ServersMsg{msg::SelectServer{"s1"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.servers.channels.empty(); }));
    h.post(q::ServersMsg{msg::SelectChannel{"v-lounge"}});
}

std::size_t posts_to(LoopHarness& h, const std::string& target) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) n += r.method == "POST" && r.target == target;
    return n;
}

}  // namespace

TEST(VoiceRoomRoad, OpeningAVoiceChannelJoinsItsRoomAndLeavingTellsTheBackend) {
    // A device layer with a microphone and a speaker (scripted: this loop has no sound server).
    auto devices = std::make_shared<q::testing::ScriptedHost>();
    devices->default_input = std::make_shared<q::testing::ScriptedInput>("Mic", q::testing::AudioScript{});
    devices->default_output = std::make_shared<q::testing::ScriptedOutput>("Speakers", q::testing::AudioScript{});
    auto options = with_a_voice_channel();
    options.audio = devices;
    LoopHarness h(options);
    ASSERT_NO_FATAL_FAILURE(open_the_lounge(h));

    // Joined: the room's session runs and its words reach the room's line.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto line = q::status::room_line_text(s);
        return s.voice.voice_channel_id == "v-lounge" && line && *line != "Connecting voice…";
    }));
    EXPECT_EQ(posts_to(h, "/conversations/v-lounge/voice/join"), 1u);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.voice.voice_participants.size() == 1 && s.voice.voice_participants[0].user_id == "u-ann";
    }));

    h.post(q::CallsMsg{msg::LeaveVoice{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Left voice"; }));
    EXPECT_EQ(posts_to(h, "/conversations/v-lounge/voice/leave"), 1u);
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.voice.voice_channel_id || q::status::room_line_text(s); }));
}

// Without a microphone, a speaker or both, opening the voice channel joins nothing: the backend
// hears of no join, and the refusal says what is missing on the channel's line and the error line.
TEST(VoiceRoomRoad, WithoutSoundDevicesNoRoomIsJoined) {
    const struct {
        const char* name;
        bool microphone, speaker;
        std::string said;
    } cases[] = {
        {"no device layer", false, false,
         "No microphone or speaker found. Plug one in or check your sound settings, then join again."},
        {"a speaker alone", false, true,
         "No microphone found. Plug one in or pick another input in Settings, then join again."},
        {"a microphone alone", true, false,
         "No speaker or headphones found. Plug them in or pick another output in Settings, then join again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = with_a_voice_channel();
        if (c.microphone || c.speaker) {
            auto devices = std::make_shared<q::testing::ScriptedHost>();
            if (c.microphone) devices->default_input = std::make_shared<q::testing::ScriptedInput>("Mic", q::testing::AudioScript{});
            if (c.speaker) devices->default_output = std::make_shared<q::testing::ScriptedOutput>("Speakers", q::testing::AudioScript{});
            options.audio = devices;
        }
        LoopHarness h(options);
        ASSERT_NO_FATAL_FAILURE(open_the_lounge(h));
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            return s.voice.join_refused && s.voice.join_refused->channel_id == "v-lounge" &&
                   q::status::room_line_text(s) == c.said && q::status::server_area_text(s) == c.said;
        }));
        EXPECT_EQ(posts_to(h, "/conversations/v-lounge/voice/join"), 0u);
        EXPECT_FALSE(h.read([](const q::AppState& s) { return s.voice.voice_channel_id.has_value(); }));
    }
}
