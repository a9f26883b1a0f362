// The screen share in the reducer: the picker and its listing, the pick that asks the running
// session to share, the session's word that the capture runs or stopped, the stop from either
// side, the peer's stream (its size and its sound) and the system-audio rule: the user's choice
// goes to the session, and the peer can only lower it.
#include <gtest/gtest.h>

#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace ev = quorvane::api::call_event;
namespace cmd = quorvane::api::call_command;
using Source = quorvane::api::ShareSource;

namespace {

// Ann has answered Bob's call; the test holds the session's end of the command channel.
struct InCall {
    q::AppState s;
    std::optional<q::runtime::Receiver<q::api::CallCommand>> session;

    InCall() {
        s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
        s.connection.session = q::api::AuthSession{};
        s.connection.session->token = "tok-ann";
        answer();
    }
    // Bob rings again and Ann answers: a new session with a channel of its own.
    void answer() {
        static int n = 0;
        s.calls.my_call = q::api::MyCall{"call-" + std::to_string(++n), false, "ringing", "Bob", "offer"};
        post(msg::AcceptIncomingCall{});
        auto& slot = *s.calls.call_command_rx;
        session.emplace(std::move(*slot.receiver));
        slot.receiver.reset();
    }
    q::Effect post(q::CallsMsg m) { return q::update::reduce(s, std::move(m)); }
    q::Effect event(q::api::CallEvent e) { return post(msg::CallMediaEvent{std::move(e), s.calls.call_key.value_or("")}); }
    // The commands the session was sent since the last look.
    std::vector<q::api::CallCommand> sent() {
        std::vector<q::api::CallCommand> out;
        while (auto c = session->try_recv()) out.push_back(std::move(*c));
        return out;
    }
    const q::ScreenShareState& share() const { return s.calls.share; }
};

bool lists_sources(const q::Effect& e) {
    const auto* job = e.job();
    const auto* calls = job ? std::get_if<q::CallsJob>(job) : nullptr;
    return calls && std::holds_alternative<q::job::ListShareSources>(*calls);
}

Source monitor(std::string id, std::string title) { return {Source::Kind::Monitor, std::move(id), std::move(title)}; }
Source window(std::string id, std::string title) { return {Source::Kind::Window, std::move(id), std::move(title)}; }

using Commands = std::vector<q::api::CallCommand>;

}  // namespace

TEST(ScreenShare, ThePickerListsWhenItOpensAndKeepsTheLastListing) {
    InCall c;
    EXPECT_TRUE(lists_sources(c.post(msg::ToggleSharePicker{})));
    EXPECT_TRUE(c.share().share_picker_open);
    const std::vector<Source> listed{monitor("HDMI-1", "HDMI-1"), window("0x3a00007", "Editor")};
    c.post(msg::ShareSourcesLoaded{listed, ""});
    EXPECT_EQ(c.share().share_sources, listed);
    EXPECT_FALSE(q::testing::shown_toast(c.s));

    // Closing lists nothing and keeps the rows: a reopened picker shows them until the next
    // listing replaces them.
    EXPECT_TRUE(c.post(msg::ToggleSharePicker{}).is_none());
    EXPECT_FALSE(c.share().share_picker_open);
    EXPECT_EQ(c.share().share_sources, listed);
    EXPECT_TRUE(lists_sources(c.post(msg::ToggleSharePicker{})));
    EXPECT_EQ(c.share().share_sources, listed);

    // A kind the listing could not offer is said, not left out in silence.
    c.post(msg::ShareSourcesLoaded{{monitor("HDMI-1", "HDMI-1")}, "Window sharing needs an X11 session."});
    EXPECT_EQ(c.share().share_sources.size(), 1u);
    EXPECT_EQ(q::testing::shown_toast(c.s), "Window sharing needs an X11 session.");

    // The dismiss key closes it once the layers before it are closed.
    c.s.conversations.clear_chat_confirm = true;
    q::update::reduce(c.s, q::WindowMsg{msg::CloseTopmost{}});
    EXPECT_TRUE(c.share().share_picker_open);
    q::update::reduce(c.s, q::WindowMsg{msg::CloseTopmost{}});
    EXPECT_FALSE(c.share().share_picker_open);
    EXPECT_TRUE(c.sent().empty());
}

TEST(ScreenShare, APickAsksTheSessionAndSharingShowsOnlyOnceTheCaptureRuns) {
    struct Case {
        const char* id;
        std::optional<Source> shared;
    };
    const Case cases[] = {
        {"monitor:HDMI-1", monitor("HDMI-1", "")},
        {"window:0x3a00007", window("0x3a00007", "")},
        {"window:", window("", "")},
        {"Monitor:HDMI-1", std::nullopt},
        {"screen:0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& k : cases) {
        InCall c;
        c.post(msg::ToggleSharePicker{});
        c.post(msg::PickShareSource{k.id});
        const auto sent = c.sent();
        if (!k.shared) {
            // Nothing changes, not even the picker.
            EXPECT_TRUE(sent.empty()) << k.id;
            EXPECT_TRUE(c.share().share_picker_open) << k.id;
            continue;
        }
        // The system sound stays out of a share until the user switches it on.
        EXPECT_EQ(sent, (Commands{cmd::StartShare{*k.shared, false}})) << k.id;
        EXPECT_FALSE(c.share().share_picker_open) << k.id;
        // Asked for is not running: the capture may never start.
        EXPECT_FALSE(c.share().screen_sharing) << k.id;
        c.event(ev::ShareStarted{});
        EXPECT_TRUE(c.share().screen_sharing) << k.id;
    }

    // Without a session the picker closes and nothing is shared.
    q::AppState idle;
    idle.calls.share.share_picker_open = true;
    q::update::reduce(idle, q::CallsMsg{msg::PickShareSource{"monitor:HDMI-1"}});
    EXPECT_FALSE(idle.calls.share.share_picker_open);
    EXPECT_FALSE(idle.calls.share.screen_sharing);
}

TEST(ScreenShare, TheShareStopsFromEitherSide) {
    InCall c;
    c.post(msg::PickShareSource{"monitor:HDMI-1"});
    c.event(ev::ShareStarted{});
    c.sent();
    // The user stops it.
    c.post(msg::StopSharing{});
    EXPECT_FALSE(c.share().screen_sharing);
    EXPECT_EQ(c.sent(), (Commands{cmd::StopShare{}}));

    // The session stops it (the window went away, or the capture never started): the user is
    // told why.
    c.post(msg::PickShareSource{"window:0x3a00007"});
    c.event(ev::ShareStarted{});
    c.event(ev::ShareStopped{ev::ShareStopped::Why::SourceGone});
    EXPECT_FALSE(c.share().screen_sharing);
    EXPECT_EQ(q::status::chat_text(c.s), "Screen sharing stopped: the selected window or screen is no longer available.");

    // A session that ended takes the share view with it; the listing stays for the next call.
    c.s.calls.share.share_sources = {monitor("HDMI-1", "HDMI-1")};
    c.post(msg::ToggleSharePicker{});
    c.event(ev::ShareStarted{});
    c.post(msg::ToggleStreamEnlarged{});
    c.event(ev::Ended{});
    EXPECT_EQ(c.share(), (q::ScreenShareState{.share_sources = {monitor("HDMI-1", "HDMI-1")}}));

    // So does a new call, which also starts from a fresh listing, and with a feed of its own: a
    // frame the old session still writes never shows in it.
    c.post(msg::ToggleSharePicker{});
    const auto old_feed = c.s.calls.share_feed;
    c.answer();
    EXPECT_EQ(c.share(), q::ScreenShareState{});
    EXPECT_NE(c.s.calls.share_feed, old_feed);
}

TEST(ScreenShare, ThePeersStreamIsEnlargedAndItsSoundMutedHere) {
    InCall c;
    c.post(msg::ToggleStreamEnlarged{});
    EXPECT_TRUE(c.share().live_stream_enlarged);
    // A stream that ends and comes back in the same call opens at the size left.
    c.event(ev::StreamEnded{});
    EXPECT_TRUE(c.share().live_stream_enlarged);
    c.post(msg::ToggleStreamEnlarged{});
    EXPECT_FALSE(c.share().live_stream_enlarged);

    c.post(msg::ToggleStreamMuted{});
    EXPECT_TRUE(c.share().stream_audio_muted);
    c.post(msg::ToggleStreamMuted{});
    EXPECT_FALSE(c.share().stream_audio_muted);
    c.post(msg::ToggleStreamMuted{});
    EXPECT_EQ(c.sent(), (Commands{cmd::SetRemoteStreamMuted{true}, cmd::SetRemoteStreamMuted{false},
                                  cmd::SetRemoteStreamMuted{true}}));
    // The next call's peer was never asked: its stream starts with its sound.
    c.answer();
    EXPECT_FALSE(c.share().stream_audio_muted);

    // Frames and statistics never pass through the state.
    const q::ScreenShareState before = c.share();
    c.event(ev::StreamFrame{{1, 2, 3}});
    c.event(ev::ShareStats{{true, 8.0f, 900.0f, 20000}});
    EXPECT_EQ(c.share(), before);
    EXPECT_FALSE(q::status::chat_text(c.s));
}

// What reaches the session about system audio is the user's own choice, whatever the peer
// asks: the session applies the peer's mute itself and keeps it for the call, so the peer can
// lower the sound but never turn on one the user switched off.
TEST(ScreenShare, TheSessionHearsOnlyTheUsersOwnSystemAudioChoice) {
    enum Step { PeerMutes, PeerUnmutes, UserToggles, Pick };
    struct Case {
        const char* name;
        bool choice;    // the user's switch before the steps
        bool sharing;   // a share runs when the steps start
        std::vector<Step> steps;
        Commands sent;
        bool choice_after;
    };
    const Source hdmi = monitor("HDMI-1", "");
    const Case cases[] = {
        {"peer mutes a share with sound", true, true, {PeerMutes}, {cmd::SetShareSystemAudio{true}}, true},
        {"an unmute never turns on a sound the user switched off", false, true, {PeerUnmutes},
         {cmd::SetShareSystemAudio{false}}, false},
        {"mute and unmute leave the user's off", false, true, {PeerMutes, PeerUnmutes},
         {cmd::SetShareSystemAudio{false}, cmd::SetShareSystemAudio{false}}, false},
        {"the user switches on while the peer's mute holds", false, true, {PeerMutes, UserToggles},
         {cmd::SetShareSystemAudio{false}, cmd::SetShareSystemAudio{true}}, true},
        {"the user switches off while sharing", true, true, {UserToggles}, {cmd::SetShareSystemAudio{false}}, false},
        {"a switch before sharing waits for the share", true, false, {UserToggles, Pick},
         {cmd::StartShare{hdmi, false}}, false},
        {"a share after the peer's mute carries the user's choice", true, false, {PeerMutes, Pick},
         {cmd::SetShareSystemAudio{true}, cmd::StartShare{hdmi, true}}, true},
    };
    for (const auto& k : cases) {
        InCall c;
        c.s.calls.share.share_system_audio = k.choice;
        if (k.sharing) {
            c.post(msg::PickShareSource{"monitor:HDMI-1"});
            c.event(ev::ShareStarted{});
            c.sent();
        }
        for (const Step step : k.steps) {
            switch (step) {
                case PeerMutes: c.event(ev::PeerStreamAudio{true}); break;
                case PeerUnmutes: c.event(ev::PeerStreamAudio{false}); break;
                case UserToggles: c.post(msg::ToggleSystemAudio{}); break;
                case Pick: c.post(msg::PickShareSource{"monitor:HDMI-1"}); break;
            }
        }
        EXPECT_EQ(c.sent(), k.sent) << k.name;
        EXPECT_EQ(c.share().share_system_audio, k.choice_after) << k.name;
    }

    // The peer's mute is told to the user; its unmute is not news.
    InCall c;
    c.event(ev::PeerStreamAudio{false});
    EXPECT_FALSE(q::status::chat_text(c.s));
    c.event(ev::PeerStreamAudio{true});
    EXPECT_EQ(q::status::chat_text(c.s), "Peer muted your stream audio");
}

TEST(ScreenShare, SignOutClosesTheShareViewAndKeepsTheMachinesChoices) {
    InCall c;
    c.s.calls.share.share_sources = {monitor("HDMI-1", "HDMI-1")};
    c.post(msg::ToggleSystemAudio{});
    c.post(msg::ToggleSharePicker{});
    c.post(msg::ToggleStreamEnlarged{});
    c.event(ev::ShareStarted{});
    c.s.reset_for_sign_out();
    // The listing and the system-audio switch belong to the machine, the rest to the call.
    EXPECT_EQ(c.share(), (q::ScreenShareState{.share_sources = {monitor("HDMI-1", "HDMI-1")}, .share_system_audio = true}));
}
