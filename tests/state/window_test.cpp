/*
 * Checks how window messages change the application state and what they ask of the window side:
 * toasts, the tick and its heartbeat, closing and the tray, panel widths and program updates. Some
 * tests build a state, hand messages straight to reduce and move the state's clock by hand; the
 * effects that come back are looked at, not carried out. Others post to a running loop with real
 * timers and jobs, so they wait for a state, the disk or the backend before they check. The state
 * asks for window actions through window_request and ui_requests: the loop sets the former back to
 * none once it is passed on, while the reduce tests clear it themselves.
 */
#include "state/update/reduce.hpp"

#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_social.hpp"
#include "rt/subscriptions/subscription_set.hpp"
#include "one_account.hpp"
#include "state/window_lines.hpp"
#include "scripted_desktop.hpp"
#include "util/raw_file.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "net/client/client.hpp"
#include "fixtures/loop/toasts.hpp"

#include <cmath>
#include <fstream>
#include <functional>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
namespace one_account = quorvane::testing::one_account;

namespace {

q::StateMsg window(q::WindowMsg m) { return q::StateMsg(std::move(m)); }

// Tells whether the loop would run a subscription with this key for the state. The list is worked
// out from the state alone, so a timer starts or stops just because the state changed; the channel
// is only there to satisfy the call.
bool wants(const q::AppState& s, std::string_view key) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    for (const auto& sub : q::app::subscriptions(s, tx))
        if (sub.key == key) return true;
    return false;
}

}  // namespace

// The limit itself counts as over: at 2900 ms the toast is kept, at 3000 ms it goes.
TEST(Toast, ExpiresOnTheTickAtLeastThreeSecondsAfterItWasSet) {
    struct Case {
        std::chrono::milliseconds age;
        bool kept;
    } cases[] = {{std::chrono::milliseconds(0), true},
                 {std::chrono::milliseconds(2900), true},
                 {std::chrono::milliseconds(3000), false},
                 {std::chrono::milliseconds(60000), false}};
    for (const auto& c : cases) {
        q::AppState s;
        s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Saved"));
        // The clock moves after the toast is set, because its age is the distance between the two.
        // Moved before, each case would have age 0.
        s.now.mono += c.age;
        // With no client and no session the tick has no heartbeat to ask for, so expiry is a
        // change of state and nothing more.
        EXPECT_TRUE(q::update::reduce(s, window(msg::Tick{})).is_none());
        EXPECT_EQ(q::testing::shown_toast(s).has_value(), c.kept) << c.age.count();
    }
}

// A toast waiting its turn shows as soon as the one before has had its 3 s, by a timer of its
// own; the tick, and the user's dismissal, move the turns on too.
TEST(Toast, TheNextToastShowsWhenTheTurnIsOver) {
    q::AppState s;
    s.set_toast(q::ToastCause::SignedIn);
    // Nothing waits behind this toast, so it needs no turn timer and is left to the tick.
    EXPECT_FALSE(wants(s, "toast-turn:" + std::to_string(s.toast.shown)));
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Could not save settings: disk full"), true);
    s.set_toast(q::ToastCause::CopiedToClipboard);
    // The number of the toast on show is part of the timer's key. When the turn passes on, the
    // number changes, so the old timer is dropped and a new one is wanted.
    const auto first = s.toast.shown;
    EXPECT_TRUE(wants(s, "toast-turn:" + std::to_string(first)));
    // A turn of another toast says nothing of this one's.
    q::update::reduce(s, window(msg::ToastTimeUp{first + 7}));
    EXPECT_EQ(q::testing::shown_toast(s), "Signed in");
    // The clock has not moved since the toasts were set: the matching message ends the turn by
    // itself, without a look at the age.
    q::update::reduce(s, window(msg::ToastTimeUp{first}));
    EXPECT_EQ(q::testing::shown_toast(s), "Could not save settings: disk full");
    EXPECT_TRUE(wants(s, "toast-turn:" + std::to_string(s.toast.shown)));
    EXPECT_FALSE(wants(s, "toast-turn:" + std::to_string(first)));
    // The second toast came up at the unchanged clock, so three seconds more bring it exactly to
    // the limit and the tick moves on to the last one.
    s.now.mono += std::chrono::seconds(3);
    q::update::reduce(s, window(msg::Tick{}));
    EXPECT_EQ(q::testing::shown_toast(s), "Copied to clipboard");
    EXPECT_FALSE(wants(s, "toast-turn:" + std::to_string(s.toast.shown)));
    // The default action is the dismissal. It takes the last toast away at age 0, where a tick
    // would still keep it.
    q::update::reduce(s, window(msg::SettingsViewAction{}));
    EXPECT_FALSE(q::testing::shown_toast(s));
}

TEST(Toast, TicksRunWhileAToastWaitsEvenSignedOut) {
    q::AppState s;
    EXPECT_FALSE(wants(s, "tick"));
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Tray icon unavailable"));
    EXPECT_TRUE(wants(s, "tick"));
    // The toast goes first, so that the session is the only reason left for the tick.
    s.toast.toast.reset();
    s.connection.session = q::api::AuthSession{};
    EXPECT_TRUE(wants(s, "tick"));
}

TEST(WindowArea, ClosingQuitsWithoutTrayAndHidesWithIt) {
    q::AppState s;
    q::update::reduce(s, window(msg::WindowCloseRequested{}));
    EXPECT_EQ(s.window.window_request, q::WindowQuit);
    EXPECT_TRUE(s.window.window_visible);
    // Back to the defaults, visible and with no request, so that the second close is not judged by
    // what the first one left.
    s.window = {};
    s.window.tray_ready = true;
    q::update::reduce(s, window(msg::WindowCloseRequested{}));
    EXPECT_EQ(s.window.window_request, q::WindowHide);
    EXPECT_FALSE(s.window.window_visible);
}

TEST(WindowArea, CloseCommandReachesTheWindowBeforeTheSnapshot) {
    LoopHarness h;
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    // The log of outputs only grows, so its length now marks where the search for the command
    // begins.
    const auto before = h.outputs().size();
    h.post(window(msg::WindowCloseRequested{}));
    // The start's own steps (the saved sign-in read from disk) may still publish around it: what
    // counts is what follows the command.
    const auto command = [&](const std::vector<char>& out) { return std::find(out.begin() + before, out.end(), '2'); };
    // Three things must hold: the request has been handed over and reset, the command is in the
    // log, and something follows it. The last one matters because the check below reads the entry
    // after the command.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        const auto out = h.outputs();
        return s.window.window_request == q::WindowNone && command(out) != out.end() && command(out) + 1 != out.end();
    }));
    const auto out = h.outputs();
    EXPECT_EQ(*(command(out) + 1), 'S');
    EXPECT_EQ(h.window_commands(), std::vector<std::uint8_t>{q::WindowQuit});
}

// The two panels grow in opposite directions. From 500 to 300 the members panel would be 220 + 200
// = 420 and stops at 360; from 260 to 900 the side panel would be 260 + 640 = 900 and stops at
// 420. The lower limit is 180 for both.
TEST(PanelDrag, ClampsEachPanelAndIgnoresMovesWithoutDrag) {
    struct Case {
        std::uint8_t panel;
        float from, to;
        float sidebar, members;
    } cases[] = {
        {1, 500, 450, 260, 270},   // 50 px to the left widens the members panel
        {1, 500, 300, 260, 360},   // clamped
        {1, 500, 600, 260, 180},   // clamped
        {0, 260, 100, 180, 220},   // the side panel stays at 180
        {0, 260, 300, 300, 220},
        {0, 260, 900, 420, 220},
        {2, 260, 900, 260, 220},   // no drag: nothing moves
    };
    for (const auto& c : cases) {
        q::AppState s;
        q::update::reduce(s, window(msg::BeginPanelResize{c.panel}));
        q::update::reduce(s, window(msg::MovePanelResize{c.from}));
        EXPECT_EQ(s.panels.sidebar_width, 260.0f);  // the first move only records the start
        q::update::reduce(s, window(msg::MovePanelResize{c.to}));
        EXPECT_EQ(s.panels.sidebar_width, c.sidebar) << int(c.panel) << " to " << c.to;
        EXPECT_EQ(s.panels.members_panel_width, c.members) << int(c.panel) << " to " << c.to;
        // A drag sets the animation's position and target along with the width, so no animation is
        // left to pull the panel back.
        EXPECT_EQ(s.panels.members_panel_pos, c.members);
        EXPECT_EQ(s.panels.members_panel_target, c.members);
    }
}

TEST(PanelDrag, EndingTheDragSavesBothWidths) {
    LoopHarness h;
    h.post(window(msg::BeginPanelResize{1}));
    h.post(window(msg::MovePanelResize{400}));
    // The move is 49.5 to the left, which makes 220 + 49.5 = 269.5. The half shows that the file
    // keeps fractions.
    h.post(window(msg::MovePanelResize{350.5f}));
    h.post(window(msg::EndPanelResize{}));
    // The width is part of the wait so that it cannot pass before the drag has been handled.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.panels.panel_drag == 2 && s.panels.members_panel_width > 220; }));
    ASSERT_TRUE(h.disk_settled());  // a job writes it
    EXPECT_EQ(read_raw(h.data_dir() / "panel_prefs.txt"), "260,269.5");
}

TEST(MembersPanel, AnimatesToTheTargetAndStopsItsTimer) {
    q::AppState s;
    q::update::reduce(s, window(msg::ToggleMembersPanel{}));
    EXPECT_FALSE(s.panels.members_panel_open);
    EXPECT_EQ(s.panels.members_panel_target, 28.0f);
    // One tick covers 28 % of the way left: from 220 to 28 that is 192 * 0.28 = 53.76, which
    // leaves 166.24.
    q::update::reduce(s, window(msg::MembersPanelAnimationTick{}));
    EXPECT_NEAR(s.panels.members_panel_pos, 166.24f, 1e-3);

    // Through the real timer: ticks arrive every 16 ms until the panel has arrived.
    LoopHarness h;
    h.post(window(msg::ToggleMembersPanel{}));
    // Steps that shrink with the distance must still end on the goal itself, so the waits compare
    // for equality and not for nearness.
    ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos == 28.0f; }));
    h.post(window(msg::ToggleMembersPanel{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos == 220.0f; }));
    EXPECT_TRUE(h.read([](const q::AppState& st) { return st.panels.members_panel_open; }));

    // Turned back half way, from wherever the position stands: every run ends on its goal.
    for (int i = 0; i < 4; ++i) {
        h.post(window(msg::ToggleMembersPanel{}));
        // Two ticks are enough to get below 150 (220, 166.24, about 127.5), but the loop may be
        // further on by the time the second toggle is handled. The way back therefore starts from
        // a different position in different runs.
        ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos < 150.0f; }));
        h.post(window(msg::ToggleMembersPanel{}));
        ASSERT_TRUE(h.wait_for([](const q::AppState& st) { return st.panels.members_panel_pos == 220.0f; }))
            << "stopped at " << h.read([](const q::AppState& st) { return st.panels.members_panel_pos; });
    }
}

namespace {

//! What the backend last heard as the account's activity; "-" before any heartbeat.
std::string heard_activity(LoopHarness& h) {
    std::string out = "-";
    h.backend().with_data([&](fx::BackendData& d) {
        // Without an entry, or with one that has no activity yet, the "-" stays. That keeps
        // "nothing heard" apart from a heartbeat whose activity was empty. The keys are asked for
        // first because indexing would add them.
        if (!d.presence.contains("u-ann") || !d.presence["u-ann"].contains("activity")) return;
        const auto& a = d.presence["u-ann"]["activity"];
        // An activity that is not a text, null for example, reads as empty.
        out = a.is_string() ? a.get<std::string>() : std::string();
    });
    return out;
}

}  // namespace

// The shipped tick (5 s) and toast lifetime (3 s): the toast goes by itself.
TEST(Tick, TheShippedTimerExpiresTheToast) {
    LoopHarness h(one_account::options());
    ASSERT_TRUE(one_account::sign_in(h));
    h.post(q::MessagesMsg{msg::CopyText{"x"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Copied to clipboard"; }));
    // A toast set 2 s before a tick is too young for it and goes with the next one, at 7 s. The
    // limit of 20 s leaves room for that and for a slow machine.
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return !q::testing::shown_toast(s); }, std::chrono::seconds(20)));
}

TEST(Tick, SendsTheHeartbeatWithTheDetectedActivityOnlyWhileSharing) {
    auto desktop = std::make_shared<q::testing::ScriptedDesktop>();
    desktop->set_activity(q::platform::ForegroundActivity{"Krita", "painting", "krita-icon"});
    LoopHarness h(one_account::options(desktop));
    ASSERT_TRUE(one_account::sign_in(h));
    // Posted by hand, so the test need not wait for the timer's own tick.
    h.post(window(msg::Tick{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return heard_activity(h) == "Krita"; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.activity.name == "Krita" && s.activity.icon == "krita-icon"; }));

    // The user's own card follows the activity; nothing is detected once sharing is off.
    h.post(q::SettingsMsg{msg::ToggleActivitySharing{}});
    // There is an activity to be found here, so an empty text at the backend shows that the
    // setting held it back.
    desktop->set_activity(q::platform::ForegroundActivity{"Secret", "", "x"});
    h.post(window(msg::Tick{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return heard_activity(h).empty(); }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.activity.name.empty() && s.activity.icon.empty(); }));

    // Sharing again, with nothing in the foreground: both texts empty, the heartbeat still goes.
    h.post(q::SettingsMsg{msg::ToggleActivitySharing{}});
    desktop->set_activity(std::nullopt);
    // The last heartbeat already left an empty activity. Without this the wait below would pass on
    // that old one; now it reads "-" until a new heartbeat arrives.
    h.backend().with_data([](fx::BackendData& d) { d.presence.erase("u-ann"); });
    h.post(window(msg::Tick{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return heard_activity(h).empty(); }));
}

// What the tick's heartbeat sends: the status only when there is one, the activity always
// (empty while not shared).
TEST(Tick, TheHeartbeatSendsTheStatusOnlyWhenThereIsOne) {
    boost::asio::io_context io;  // never run: nothing goes out
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(io.get_executor(), "http://127.0.0.1:1");
    s.connection.session.emplace();
    s.connection.session->token = "tok";
    s.settings.share_activity = false;
    for (const std::string status : {"", "dnd"}) {
        s.connection.session->presence_status = status;
        const q::Effect e = q::update::reduce(s, window(msg::Tick{}));
        // The tick asks for several things at once, and the heartbeat is the first effect of the
        // batch. A change to that order breaks the lookup below.
        const auto* batch = std::get_if<std::vector<q::Effect>>(&e.kind);
        ASSERT_TRUE(batch && !batch->empty()) << status;
        const auto& prefs = std::get<q::PrefsJob>(*std::get<q::JobBox>(batch->front().kind));
        const auto& beat = std::get<q::job::Call<q::PrefsTask>>(prefs);
        EXPECT_EQ(beat.task, q::PrefsTask::Heartbeat);
        // The whole argument object is compared. For the empty status the key must be missing, not
        // sent as an empty text; for "dnd" it is there beside the token and the empty activity.
        q::api::BackendObject sent{{"sessionToken", "tok"}, {"activity", ""}};
        if (!status.empty()) sent.emplace("status", status);
        EXPECT_EQ(beat.args, sent) << status;
    }
}

TEST(Tick, TheOwnProfileCardShowsTheActivityWhileSharing) {
    struct Case {
        bool sharing;
        const char* card_user;
        // The user's own card takes the detected name, or is emptied while sharing is off. Another
        // user's card keeps its "before", whatever runs on this desktop.
        const char* shown;
    } cases[] = {{true, "me", "Krita"}, {false, "me", ""}, {true, "other", "before"}};
    for (const auto& c : cases) {
        auto desktop = std::make_shared<q::testing::ScriptedDesktop>();
        desktop->set_activity(q::platform::ForegroundActivity{"Krita", "", "k"});
        q::AppState s;
        s.desktop = desktop;
        s.settings.share_activity = c.sharing;
        // An older activity stands here so that clearing it shows: with sharing off the tick must
        // empty it and not merely leave it alone.
        s.activity = {"Old", "o"};
        s.connection.session = q::api::AuthSession{};
        s.connection.session->user_id = "me";
        s.profile.profile_card = q::api::UserProfile{};
        s.profile.profile_card->user_id = c.card_user;
        s.profile.profile_card->activity = "before";
        q::update::reduce(s, window(msg::Tick{}));
        EXPECT_EQ(s.profile.profile_card->activity, c.shown) << c.sharing << c.card_user;
        EXPECT_EQ(s.activity.name, c.sharing ? "Krita" : "");
    }
}

TEST(WindowArea, TrayEventsDecideWhetherClosingHidesOrQuits) {
    q::AppState s;
    const auto tray = [&](q::TrayEvent e) { q::update::reduce(s, q::ResultMsg{msg::TrayEventReceived{std::move(e)}}); };
    const auto close = [&] {
        // Cleared before each close, so the value returned is this close's answer and not one left
        // from an earlier step.
        s.window.window_request = q::WindowNone;
        q::update::reduce(s, window(msg::WindowCloseRequested{}));
        return s.window.window_request;
    };
    // Signed out too: the tray serves every screen.
    EXPECT_EQ(close(), q::WindowQuit);
    tray(q::tray_event::Ready{});
    EXPECT_EQ(close(), q::WindowHide);
    EXPECT_FALSE(s.window.window_visible);
    tray(q::tray_event::Show{});
    EXPECT_EQ(s.window.window_request, q::WindowShow);
    EXPECT_TRUE(s.window.window_visible);
    tray(q::tray_event::Failed{q::tray_event::Failed::Kind::NoSystemTray});
    EXPECT_EQ(q::testing::shown_toast(s),
              "Tray icon unavailable (tray icon registration failed: the desktop has no system tray) \u2014 closing will quit");
    // The failure also takes back what Ready had allowed: from here on a close quits again.
    EXPECT_EQ(close(), q::WindowQuit);
    // The close above already asked to quit. Without the reset the check after the tray's Quit
    // would pass even if that event did nothing.
    s.window.window_request = q::WindowNone;
    tray(q::tray_event::Quit{});
    EXPECT_EQ(s.window.window_request, q::WindowQuit);
    EXPECT_TRUE(s.window.ui_requests.empty());  // nothing downloaded, nothing to install
}

TEST(Update, StatusLineAndInstallOnEveryWayOut) {
    q::AppState s;
    const auto step = [&](q::WindowMsg m) { return q::update::reduce(s, window(std::move(m))); };
    using C = q::UpdateLine::Cause;
    const auto said = [&] { return s.window.update_line ? std::optional(s.window.update_line->cause) : std::nullopt; };
    EXPECT_FALSE(step(msg::CheckForUpdates{}).is_none());
    EXPECT_EQ(said(), C::Checking);
    EXPECT_EQ(q::status::update_text(s), "Checking...");
    // One check at a time: the timer's or a second click's waits for the running one's answer.
    EXPECT_TRUE(step(msg::CheckForUpdates{}).is_none());
    // The answer ends the running check, whether it is good news or a failure, and the line takes
    // over its result.
    step(msg::UpdateDownloaded{q::update_result::UpToDate{}});
    EXPECT_EQ(said(), C::UpToDate);
    EXPECT_EQ(q::status::update_text(s), "You're up to date.");
    const q::api::UpdateFailure timed_out{q::api::UpdateFailure::Kind::VersionNotRead, {}, "download failed: timed out"};
    step(msg::UpdateDownloaded{q::update_result::Failed{timed_out}});
    EXPECT_EQ(s.window.update_line, (q::UpdateLine{C::CheckFailed, {}, timed_out}));
    EXPECT_EQ(q::status::update_text(s), "Update check failed: Couldn't check for updates: download failed: timed out");
    // Restart & install does nothing without a downloaded update.
    step(msg::RestartAndInstallUpdate{});
    EXPECT_EQ(s.window.window_request, q::WindowNone);

    step(msg::UpdateDownloaded{q::update_result::Downloaded{"/tmp/q-1.2", 7, "1.2"}});
    EXPECT_EQ(s.window.update_line, (q::UpdateLine{C::Downloaded, "1.2"}));
    EXPECT_EQ(q::status::update_text(s), "Update to v1.2 downloaded \u2014 installs next time Quorvane restarts.");
    EXPECT_EQ(q::testing::shown_toast(s), "Update ready (v1.2) \u2014 installs on next restart");
    step(msg::UpdateDownloaded{q::update_result::Downloaded{"/tmp/q-1.3", 8, "1.3"}});
    ASSERT_TRUE(s.window.pending_update);
    EXPECT_EQ(s.window.pending_update->path, "/tmp/q-1.3");  // the newer one replaces it
    EXPECT_TRUE(step(msg::CheckForUpdates{}).is_none());     // no new check once one is ready
    EXPECT_EQ(said(), C::Ready);
    EXPECT_EQ(q::status::update_text(s), "Update ready. Press Restart & install.");

    // The three ways out run one after another on the same state. Asking for the install does not
    // use up the downloaded update, so each finds version 1.3 still pending. Only the last one
    // starts the program again afterwards.
    struct Case {
        const char* way;
        std::function<void()> act;
        bool restart;
    } cases[] = {
        {"close without tray", [&] { step(msg::WindowCloseRequested{}); }, false},
        {"tray quit", [&] { q::update::reduce(s, q::ResultMsg{msg::TrayEventReceived{q::tray_event::Quit{}}}); }, false},
        // The file is checked first; the quit follows the check's success.
        {"restart and install",
         [&] {
             EXPECT_FALSE(step(msg::RestartAndInstallUpdate{}).is_none());
             EXPECT_EQ(s.window.window_request, q::WindowNone);
             // Effects are not carried out here, so the test itself sends the answer that the file
             // check would give.
             step(msg::UpdateInstallChecked{});
         },
         true},
    };
    for (const auto& c : cases) {
        // Requests pile up in this list; emptied for each case, it must hold exactly one install
        // afterwards.
        s.window.ui_requests.clear();
        s.window.window_request = q::WindowNone;
        c.act();
        EXPECT_EQ(s.window.window_request, q::WindowQuit) << c.way;
        ASSERT_EQ(s.window.ui_requests.size(), 1u) << c.way;
        const auto& apply = std::get<q::ApplyUpdateRequest>(s.window.ui_requests[0]);
        EXPECT_EQ(apply.path, "/tmp/q-1.3") << c.way;
        EXPECT_EQ(apply.restart, c.restart) << c.way;
    }
}

// The loop hands the install over before the quit it comes with, so the window side runs it
// before its event loop ends.
TEST(Update, TheInstallReachesTheWindowBeforeTheQuit) {
    LoopHarness h;
    h.post(window(msg::UpdateDownloaded{q::update_result::Downloaded{"/tmp/q-2", 1, "2"}}));
    // Sent without the button press and the file check before it, since only the order of the
    // handover matters here.
    h.post(window(msg::UpdateInstallChecked{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return !h.window_commands().empty(); }));
    // Read without a wait of its own: once the quit has been seen, the install must already be
    // there.
    const auto requests = h.ui_requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(std::get<q::ApplyUpdateRequest>(requests[0]).restart);
    EXPECT_EQ(h.window_commands(), std::vector<std::uint8_t>{q::WindowQuit});
}

// "Restart & install" with a file that fails its check: the program keeps running, says why and
// offers the install no more.
TEST(Update, AFileThatFailsItsCheckKeepsTheProgramRunning) {
    LoopHarness h;
    h.post(window(msg::UpdateDownloaded{q::update_result::Downloaded{"/tmp/q-not-saved-here", 1, "2"}}));
    h.post(window(msg::RestartAndInstallUpdate{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.window.update_line ==
               q::UpdateLine{q::UpdateLine::Cause::NotInstalled, {}, {}, {q::api::InstallFailure::Kind::Moved}};
    }));
    // The failed download is dropped, and without one "Restart & install" does nothing. The
    // installing mark is cleared too, and no quit or install has reached the window.
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.window.pending_update.has_value(); }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.window.update_installing; }));
    EXPECT_TRUE(h.window_commands().empty());
    EXPECT_TRUE(h.ui_requests().empty());
}

TEST(PanelDrag, SavedWidthsAreReadBackAtTheNextStart) {
    std::string saved;
    {
        LoopHarness h;
        h.post(window(msg::BeginPanelResize{0}));
        h.post(window(msg::MovePanelResize{100}));
        // From 100 to 150 is 50 to the right: 260 + 50 = 310. The members panel is not touched and
        // is saved at its 220.
        h.post(window(msg::MovePanelResize{150}));
        h.post(window(msg::EndPanelResize{}));
        ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.panels.panel_drag == 2 && s.panels.sidebar_width == 310; }));
        ASSERT_TRUE(h.disk_settled());  // a job writes it
        saved = read_raw(h.data_dir() / "panel_prefs.txt");
    }
    EXPECT_EQ(saved, "310,220");
    LoopHarness::Options o;
    // The file has to be in the data directory before the loop starts, as the widths are read
    // during the start.
    o.prepare = [&](const std::filesystem::path& dir) { write_raw(dir / "panel_prefs.txt", saved); };
    LoopHarness next(o);
    // No wait is needed: the saved widths are in the state by the time the harness is built.
    EXPECT_TRUE(next.read([](const q::AppState& s) {
        return s.panels.sidebar_width == 310 && s.panels.members_panel_width == 220;
    }));
}
