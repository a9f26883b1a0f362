// Privacy switches, history storage, other sessions, and the user settings window: the editor,
// the avatar through the file dialog, and the local settings written to "settings.json".
#include <fstream>
#include <limits>

#include <boost/asio/use_future.hpp>

#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"
#include "tasks/run_job.hpp"

#include "loop_harness.hpp"
#include "scripted_desktop.hpp"

#include "state/panel_lines.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using quorvane::testing::ScriptedDesktop;

namespace {

// Calls the reducer directly, with no loop or thread. `s` changes in place, and the effect comes
// back unrun, so a test can look at the job a message asks for without anything being sent.
q::Effect post(q::AppState& s, q::SettingsMsg m) { return q::update::reduce(s, std::move(m)); }

LoopHarness::Options ann_signed_in(std::shared_ptr<ScriptedDesktop> desktop = nullptr) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_misc_routes(b);
        b.with_data([](fx::BackendData& d) {
            // "tok-ann" must be the token saved below, or the sign-in from the session file finds
            // no such user. The texts matter too: the settings window test expects "Ann" and "hi"
            // in the editor, and a default colour because `avatar_color` is empty.
            d.world.add_user("u-ann", "ann", "tok-ann",
                             {{"email_verified", true}, {"display_name", "Ann"}, {"bio", "hi"}, {"avatar_color", ""}});
        });
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-ann"); };
    o.desktop = std::move(desktop);
    return o;
}

bool signed_in(const q::AppState& s) { return s.connection.session.has_value(); }

// The file once the writes asked for so far are done (a job writes it).
q::crypto::PersistedSettings settings_file(LoopHarness& h) {
    // The wait has to come before the file is opened, otherwise the text could be that of an
    // earlier write. It is an EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    EXPECT_TRUE(h.disk_settled());
    std::ifstream in(h.data_dir() / "settings.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = q::crypto::parse_settings(text);
    // Text that does not parse gives default settings, so a bad file shows up as a failed
    // comparison in the caller rather than as a read of an empty optional.
    return parsed.value_or(q::crypto::PersistedSettings{});
}

// Returns a copy taken inside `with_data`, so a check never reads the record while the backend
// changes it. The copy does not follow later changes: a wait has to call this again each time, as
// the privacy test does.
fx::Json user_of(LoopHarness& h, const std::string& id) {
    fx::Json out;
    h.backend().with_data([&](fx::BackendData& d) { out = d.world.users[id]; });
    return out;
}

// Unwraps the effect level by level, effect to job to settings job to privacy change, and gives
// null as soon as one level is something else. The pointer leads into the effect's own job, so
// keep the effect in a variable for as long as the pointer is used.
const q::job::SetPrivacyFlag* privacy_job(const q::Effect& e) {
    const auto* job = e.job();
    const auto* area = job ? std::get_if<q::SettingsJob>(job) : nullptr;
    return area ? std::get_if<q::job::SetPrivacyFlag>(area) : nullptr;
}

}  // namespace

TEST(Privacy, SwitchesRoundTripAndAFailureRollsBack) {
    // Runs against the loopback backend, so each step can compare two places: the session in the
    // state, which changes at the click, and the user record, which changes when the request
    // arrives.
    LoopHarness h(ann_signed_in());
    ASSERT_TRUE(h.wait_for(signed_in));
    h.post(q::SettingsMsg{msg::ToggleHideOnlineStatus{}});
    // The switch shows at once, then the backend agrees.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Privacy updated"; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.connection.session->hide_online_status; }));
    EXPECT_EQ(user_of(h, "u-ann")["hide_online_status"], true);

    h.post(q::SettingsMsg{msg::StepFriendRequestPrivacy{}});
    // One step from "everyone" gives "mutual_servers". The state shows it before the request is
    // answered, so this wait proves nothing about the backend; the next one polls the stored
    // record for that.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.connection.session->friend_request_privacy == "mutual_servers";
    }));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return user_of(h, "u-ann")["friend_request_privacy"] == "mutual_servers"; }));

    // Refused: the switch goes back and the notice says why.
    h.backend().answer("PATCH", "/users/me", fx::Reply::json({{"error", "Try later"}}, 400));
    h.post(q::SettingsMsg{msg::ToggleDiscoverable{}});
    // Waits for the notice and not for the switch, since `discoverable` is true both before the
    // click and after the rollback. Checked too early, the value would prove nothing.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings_window.privacy_notice.has_value(); }));
    const auto refused = h.read([](const q::AppState& s) { return *s.settings_window.privacy_notice; });
    ASSERT_TRUE(refused.failed);
    EXPECT_TRUE(refused.error);
    // The state holds the cause and the failure as data, and `notice_text` makes the sentence from
    // them: the cause gives "Could not change the privacy setting", the backend's message gives
    // "Try later".
    EXPECT_EQ(refused.failed->cause, q::SettingsCause::PrivacyFailed);
    EXPECT_EQ(refused.failed->failure.status, 400u);
    EXPECT_EQ(refused.failed->failure.message, "Try later");
    EXPECT_EQ(q::status::notice_text(refused), "Could not change the privacy setting: Try later");
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.connection.session->discoverable; }));

    // The account's history storage changes only when the backend said yes.
    h.post(q::SettingsMsg{msg::ToggleStoreChatHistory{}});
    // The notice of the refused `discoverable` change may still be there, so the wait asks for the
    // history cause by name. A bare `has_value()` could pass at once on the old notice.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& notice = s.settings_window.privacy_notice;
        return notice && notice->failed && notice->failed->cause == q::SettingsCause::HistoryFailed;
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::notice_text(*s.settings_window.privacy_notice); }),
              "Could not change the chat history setting: Try later");
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.connection.session->store_chat_history; }));
    // The scripted 400 stays in force for every PATCH of the account until it is cleared here,
    // which is why it refused the history change as well. Without this line the next toggle would
    // be refused too.
    h.backend().clear_answers();
    h.post(q::SettingsMsg{msg::ToggleStoreChatHistory{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) == "Chat history storage: OFF (ephemeral)" && !s.connection.session->store_chat_history;
    }));
    EXPECT_EQ(user_of(h, "u-ann")["store_chat_history"], false);
}

TEST(Privacy, RequestPrivacyCyclesAndLateFailuresKeepNewerClicks) {
    q::AppState s;
    // The client has an empty executor and an address nothing contacts. That is enough here
    // because the effects are only inspected, never run.
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    // The three known values go round in a ring. An empty or unknown value has no place in it and
    // steps to "everyone", so a click always ends on a known value.
    const std::pair<const char*, const char*> cycle[] = {
        {"everyone", "mutual_servers"}, {"mutual_servers", "nobody"}, {"nobody", "everyone"}, {"", "everyone"}, {"odd", "everyone"}};
    for (const auto& [from, to] : cycle) {
        s.connection.session->friend_request_privacy = from;
        const auto effect = post(s, msg::StepFriendRequestPrivacy{});
        const auto* j = privacy_job(effect);
        ASSERT_TRUE(j) << from;
        // The value in the job and the value in the session are checked against the same expected
        // text, so what is sent and what is shown cannot drift apart.
        EXPECT_EQ(j->change.sent_text, to) << from;
        EXPECT_EQ(s.connection.session->friend_request_privacy, to) << from;
    }
    // Two quick clicks; the first fails after the second already showed its value.
    const auto first = post(s, msg::ToggleFriendsOnlyDms{});
    // The switch starts false, so the first click shows true and this one false. Each job carries
    // the change of its own click, and the failures below hand those changes back to tell the
    // reducer which click failed.
    const auto second = post(s, msg::ToggleFriendsOnlyDms{});
    EXPECT_FALSE(s.connection.session->friends_only_dms);
    // The first click had set true, but the switch shows false by now, so its failure must not
    // touch it. The second click's failure finds its own false still showing and puts back the
    // true from before it.
    post(s, msg::PrivacyFlagsSet{q::client::Failure{q::client::Failure::Kind::Local, "boom"}, privacy_job(first)->change});
    EXPECT_FALSE(s.connection.session->friends_only_dms);  // the second click stands
    post(s, msg::PrivacyFlagsSet{q::client::Failure{q::client::Failure::Kind::Local, "boom"}, privacy_job(second)->change});
    EXPECT_TRUE(s.connection.session->friends_only_dms);  // back to before the second
}

TEST(Privacy, OtherSessionsAreSignedOut) {
    LoopHarness h(ann_signed_in());
    ASSERT_TRUE(h.wait_for(signed_in));
    h.backend().with_data([](fx::BackendData& d) {
        // These sessions are added straight to the backend after the sign-in, so the client has
        // not been told of them and the 2 in the toast can only come from the answer.
        d.world.add_session("u-ann", "tok-laptop");
        d.world.add_session("u-ann", "tok-phone");
    });
    h.post(q::SettingsMsg{msg::SignOutOtherSessions{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Signed out 2 other session(s)"; }));
    std::vector<std::string> left;
    h.backend().with_data([&](fx::BackendData& d) {
        for (const auto& x : d.world.sessions) left.push_back(x.token);
    });
    // The whole list is compared: both added sessions must be gone, and the session that asked
    // must survive, or the client would have signed itself out.
    EXPECT_EQ(left, std::vector<std::string>{"tok-ann"});
    // None left: the count is 0.
    h.post(q::SettingsMsg{msg::SignOutOtherSessions{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Signed out 0 other session(s)"; }));
}

TEST(UserSettings, LocalSwitchesAndScalesAreWrittenToSettingsJson) {
    LoopHarness h;  // the local settings need no account
    // The scale is held to 0.8 … 1.4: 2.0 comes down to 1.4, 0.5 goes up to 0.8, and 1.1 is inside
    // and stays. The exact float comparison also checks that the number survives being written as
    // text and read back.
    const std::pair<float, float> scales[] = {{2.0f, 1.4f}, {0.5f, 0.8f}, {1.1f, 1.1f}};
    for (const auto& [given, kept] : scales) {
        h.post(q::SettingsMsg{msg::SetUiScale{given}});
        // `post` only queues the message, so the state has to show the new scale before the file
        // is read. Otherwise the write might not have been asked for yet and the disk would count
        // as settled.
        ASSERT_TRUE(h.wait_for([kept](const q::AppState& s) { return s.settings.ui_scale == kept; }));
        EXPECT_EQ(settings_file(h).ui_scale, kept);
    }
    h.post(q::SettingsMsg{msg::VoiceSettingInput1Changed{"USB Mic"}});
    h.post(q::SettingsMsg{msg::VoiceSettingInput2Changed{"Speakers"}});
    h.post(q::SettingsMsg{msg::SetNoiseGate{0.02f}});
    h.post(q::SettingsMsg{msg::ToggleE2eePadding{}});
    // Messages are handled in the order posted, so the toast of the last one means the three
    // before it are applied as well, and one read of the file covers all four.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Message padding off \u2014 the server can see lengths"; }));
    auto file = settings_file(h);
    EXPECT_EQ(file.input_device, "USB Mic");
    EXPECT_EQ(file.output_device, "Speakers");
    EXPECT_EQ(file.noise_gate, 0.02f);
    EXPECT_EQ(file.e2ee_pad_messages, false);

    // The empty name is the system default: no device in the state or the file.
    h.post(q::SettingsMsg{msg::VoiceSettingInput1Changed{""}});
    h.post(q::SettingsMsg{msg::ToggleActivitySharing{}});
    // This toast belongs to the later message, so once it shows, the emptied device name has been
    // handled too.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "App activity sharing off"; }));
    file = settings_file(h);
    EXPECT_FALSE(file.input_device);
    EXPECT_EQ(file.share_activity, false);
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.settings.input_device.has_value(); }));
}

// A voice participant's volume is held to 0 … 5 and saved at once; each user keeps their own.
TEST(UserSettings, PeerVolumesAreHeldToTheirRangeAndWrittenToSettingsJson) {
    LoopHarness h;  // the volumes are local settings: no account needed
    // Infinity is held to 5 like any value that is too high. NaN needs a rule of its own, because
    // every comparison with it is false and an ordinary clamp would let it through; it is kept as
    // 0.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* user;
        float given;
        float kept;
    } cases[] = {
        {"u-low", -1.0f, 0.0f},
        {"u-high", 7.5f, 5.0f},
        {"u-mid", 1.3f, 1.3f},
        {"*", inf, 5.0f},  // the one-to-one call's peer
        {"u-nan", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"u-mid", 0.5f, 0.5f},  // a later change replaces the earlier one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        h.post(q::CallsMsg{msg::SetPeerVolume{c.user, c.given}});
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            // One copy is taken and searched, so `find` and `end` belong to the same map. Calling
            // `copy()` for each would compare iterators of two different maps.
            const auto gains = s.settings.voice_gains->copy();
            const auto it = gains.find(c.user);
            // The value is part of the condition because "u-mid" comes twice: at its second turn
            // the key is already there with 1.3, and only the value tells that 0.5 has replaced
            // it.
            return it != gains.end() && it->second == c.kept;
        }));
        const auto file = settings_file(h);
        ASSERT_TRUE(file.voice_gains.contains(c.user));
        EXPECT_EQ(file.voice_gains.at(c.user), c.kept);
    }
    // Six cases but five users, as "u-mid" has one entry that was replaced. The "*" of the
    // one-to-one call is saved as a key like the others.
    EXPECT_EQ(settings_file(h).voice_gains.size(), 5u);
}

TEST(UserSettings, TheWindowOpensFilledAndSavesTheProfileSent) {
    auto desktop = std::make_shared<ScriptedDesktop>();
    const std::vector<q::platform::AudioDeviceInfo> mics{{"usb-a", "Mic A"}, {"usb-b", "Mic B"}};
    const std::vector<q::platform::AudioDeviceInfo> speakers{{"out", "Speakers"}};
    desktop->set_devices(mics, speakers);
    LoopHarness h(ann_signed_in(desktop));
    ASSERT_TRUE(h.wait_for(signed_in));
    // Text is typed before the window opens so that the later check of the empty password field
    // means something: opening has to clear it.
    h.post(q::SettingsMsg{msg::AccountInput1Changed{"typed"}});
    h.post(q::SettingsMsg{msg::OpenUserSettings{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings_window.user_settings_open; }));
    // The window's state is copied in one read, so the checks below all describe the same moment.
    const auto w = h.read([](const q::AppState& s) { return s.settings_window; });
    EXPECT_EQ(w.profile_display_name_input, "Ann");
    EXPECT_EQ(w.profile_bio_input, "hi");
    EXPECT_EQ(w.profile_color_input, "#3FB36B");  // the account has no colour
    EXPECT_EQ(w.input_devices, mics);
    EXPECT_EQ(w.output_devices, speakers);
    EXPECT_EQ(w.user_settings_tab, 0);
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.user_settings.current_password_input.empty(); }));

    h.post(q::SettingsMsg{msg::ProfileInput1Changed{"  Ann B  "}});
    h.post(q::SettingsMsg{msg::ProfileInput2Changed{"   "}});
    h.post(q::SettingsMsg{msg::ProfileInput4Changed{" #112233 "}});
    h.post(q::SettingsMsg{msg::SaveProfile{}});
    // Typed after the save: not sent, so not stored.
    h.post(q::SettingsMsg{msg::ProfileInput1Changed{"Ann C"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings_window.settings_notice == q::Notice{"Profile saved", false}; }));
    const auto account = h.read([](const q::AppState& s) { return *s.connection.session; });
    // The name is trimmed before it is sent, "  Ann B  " to "Ann B", and a status of spaces alone
    // becomes empty.
    EXPECT_EQ(account.display_name, "Ann B");
    EXPECT_EQ(account.status_message, "");
    // The colour is not trimmed: the spaces typed around it are in the session and in the
    // backend's record alike.
    EXPECT_EQ(account.avatar_color, " #112233 ");
    const auto stored = user_of(h, "u-ann");
    EXPECT_EQ(stored["display_name"], "Ann B");
    EXPECT_EQ(stored["avatar_color"], " #112233 ");

    // Spaces alone trim to nothing, which counts as an empty name, so the save ends in an error
    // notice that replaces "Profile saved".
    h.post(q::SettingsMsg{msg::ProfileInput1Changed{"   "}});
    h.post(q::SettingsMsg{msg::SaveProfile{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.settings_window.settings_notice == q::Notice{"Display name can't be empty", true};
    }));
}

// One profile save at a time: a second press while the first waits sends nothing, and the answer
// applies what that save sent, not what the fields hold by then.
TEST(UserSettings, OneProfileSaveAtATime) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    post(s, msg::ProfileInput1Changed{"Ann D"});
    // An effect that is not none is the save being sent. No job runs in this test, so the save
    // stays under way until the test itself posts the answer.
    EXPECT_FALSE(post(s, msg::SaveProfile{}).is_none());
    EXPECT_TRUE(s.settings_window.profile_saving);
    post(s, msg::ProfileInput1Changed{"Ann E"});
    EXPECT_TRUE(post(s, msg::SaveProfile{}).is_none());
    // The texts as the first save took them, before "Ann E" was typed. The answer carries them
    // along, so the reducer can store what was sent without reading the fields.
    q::ProfileTexts sent{"Ann D", "", "", "#3FB36B"};
    post(s, msg::ProfileSaved{std::nullopt, sent});
    EXPECT_FALSE(s.settings_window.profile_saving);
    EXPECT_EQ(s.connection.session->display_name, "Ann D");
    EXPECT_EQ(s.settings_window.profile_display_name_input, "Ann E");  // still in the field, unsaved
    // A refusal ends the wait too, and the next press sends again.
    EXPECT_FALSE(post(s, msg::SaveProfile{}).is_none());
    // The failure holds both the full text "409: Name taken" and the backend's own message. The
    // sentence shown uses only the message, so the status number does not reach the user.
    const q::client::Failure taken{q::client::Failure::Kind::Refused, "409: Name taken", 409, "Name taken"};
    post(s, msg::ProfileSaved{taken, sent});
    EXPECT_FALSE(s.settings_window.profile_saving);
    EXPECT_EQ(s.settings_window.settings_notice,
              (q::Notice{{}, true, q::SettingsFailure{q::SettingsCause::ProfileFailed, taken}}));
    EXPECT_EQ(q::status::notice_text(*s.settings_window.settings_notice), "Could not save the profile: Name taken");
    EXPECT_FALSE(post(s, msg::SaveProfile{}).is_none());
}

// A bot list that could not be read leaves the list shown and says why.
TEST(UserSettings, AFailedBotListKeepsTheLastOne) {
    q::AppState s;
    q::api::Bot bot;
    bot.bot_id = "b1";
    bot.username = "helper";
    q::update::reduce(s, q::AdminMsg{msg::MyBotsLoaded{{bot}, std::nullopt}});
    // This failure has no message from the backend, so the sentence shown for it has to come from
    // the status, 503.
    const q::client::Failure unavailable{q::client::Failure::Kind::Refused, "503: ", 503, ""};
    // The list is empty here and in the last call below; only the failure beside it differs. The
    // reducer must look at the failure first, or an outage would wipe the bots on show.
    q::update::reduce(s, q::AdminMsg{msg::MyBotsLoaded{{}, unavailable}});
    ASSERT_EQ(s.bots.my_bots.size(), 1u);
    EXPECT_EQ(s.bots.my_bots[0].bot_id, "b1");
    EXPECT_EQ(s.bots.bots_notice, (q::Notice{{}, true, q::SettingsFailure{q::SettingsCause::BotsListFailed, unavailable}}));
    EXPECT_EQ(q::status::notice_text(*s.bots.bots_notice),
              "Could not list your bots: The server is not available right now \u2014 try again later");
    q::update::reduce(s, q::AdminMsg{msg::MyBotsLoaded{{}, std::nullopt}});
    EXPECT_TRUE(s.bots.my_bots.empty());  // an empty list that was read is the list
}

TEST(UserSettings, BotsPageAndTabs) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    for (std::uint8_t tab : {0, 1, 3, 4, 5, 6}) {
        const auto e = post(s, msg::SetUserSettingsTab{tab});
        EXPECT_EQ(s.settings_window.user_settings_tab, tab);
        // Of the tabs tried, 3 alone asks for work when it is opened; the others only change the
        // number in the state.
        EXPECT_EQ(!e.is_none(), tab == 3) << int(tab);
    }
    // Signed out, the editor keeps its texts and the notices still clear.
    s.connection.session.reset();
    s.settings_window.profile_display_name_input = "kept";
    s.settings_window.settings_notice = q::Notice{"Photo updated", false};
    s.bots.bots_notice = q::Notice{"x", true};
    // With no session there is no account to fill the editor from, so its texts are left alone,
    // while both notices are cleared whether or not someone is signed in.
    post(s, msg::OpenUserSettings{});
    EXPECT_EQ(s.settings_window.profile_display_name_input, "kept");
    EXPECT_FALSE(s.settings_window.settings_notice);
    EXPECT_FALSE(s.bots.bots_notice);
}

TEST(UserSettings, TheAvatarIsPickedThroughTheDialogAndUploaded) {
    auto desktop = std::make_shared<ScriptedDesktop>();
    LoopHarness h(ann_signed_in(desktop));
    ASSERT_TRUE(h.wait_for(signed_in));
    // An output stream does not create missing folders, so without this the two files might
    // silently not be written.
    std::filesystem::create_directories(h.data_dir());
    const auto small = h.data_dir() / "Me.PNG";
    const auto big = h.data_dir() / "big.jpg";
    // Ten letters are no real picture, and the name ends in capitals. The upload is still expected
    // to be "image/png", so the type follows the file's name, whatever its case, and not its
    // content.
    std::ofstream(small, std::ios::binary) << std::string(10, 'p');
    // 2 × 1 048 576 + 1 = 2 097 153 bytes, a single byte over the limit, so the check is tried
    // right at its edge.
    std::ofstream(big, std::ios::binary) << std::string(2'097'153, 'b');

    // A second pick while the dialog is open does nothing.
    h.post(q::SettingsMsg{msg::PickAvatarImage{}});
    h.post(q::SettingsMsg{msg::PickAvatarImage{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings_window.avatar_busy; }));
    // The scripted dialog stays open until it is answered, which keeps the avatar busy for the
    // second pick. No file means the user cancelled: the wait ends and nothing is uploaded.
    desktop->answer_open_dialog(std::nullopt);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.settings_window.avatar_busy; }));
    EXPECT_EQ(desktop->dialogs_shown(), 1);
    EXPECT_EQ(desktop->last_filter()->extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));

    desktop->choose(big);
    h.post(q::SettingsMsg{msg::PickAvatarImage{}});
    // Both the notice and the end of the busy state are awaited, since a pick made while the
    // avatar is still busy is ignored and the next step would then wait in vain.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.settings_window.settings_notice == q::Notice{"Image must be smaller than 2MB", true} &&
               !s.settings_window.avatar_busy;
    }));

    desktop->choose(small);
    h.post(q::SettingsMsg{msg::PickAvatarImage{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.settings_window.settings_notice == q::Notice{"Photo updated", false} && !s.settings_window.avatar_busy;
    }));
    const std::string url = h.read([](const q::AppState& s) { return s.connection.session->avatar_image_url; });
    const auto key = user_of(h, "u-ann")["avatar_storage_key"].get<std::string>();
    // The session's address is built from the backend's base address and the storage key in the
    // user record, so this ties the picture shown to the file that was stored.
    EXPECT_EQ(url, h.backend().base_url() + "/files/" + key);
    std::string uploaded_type;
    h.backend().with_data([&](fx::BackendData& d) { uploaded_type = d.world.files[key].content_type; });
    EXPECT_EQ(uploaded_type, "image/png");

    h.post(q::SettingsMsg{msg::RemoveAvatarImage{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.settings_window.settings_notice == q::Notice{"Photo removed", false} &&
               s.connection.session->avatar_image_url.empty();
    }));
    // Removal takes the key out of the record altogether; a key left with an empty value would
    // fail here.
    EXPECT_FALSE(user_of(h, "u-ann").contains("avatar_storage_key"));
}

TEST(Privacy, SidebarSectionsEmptyTheirFiltersAndOpenTheConsole) {
    struct Case {
        std::uint8_t section;
        bool keeps_friends_filter, keeps_admin_search, loads_console;
    };
    // Entering a section empties the search texts of the others: section 1 keeps the friends
    // filter, section 4 keeps the user search and also loads its data, and the rest keep neither.
    const Case cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, false, false},
                          {3, false, false, false}, {4, false, true, true}};
    for (const auto& c : cases) {
        // Each case starts from a fresh state with both texts filled in, so an empty text
        // afterwards was emptied by this one message.
        q::AppState s;
        s.friends.friends_filter = "al";
        s.admin.admin_user_search = "bo";
        const auto e = post(s, msg::SetSidebarSection{c.section});
        EXPECT_EQ(s.navigation.section, c.section);
        EXPECT_EQ(s.friends.friends_filter.empty(), !c.keeps_friends_filter) << int(c.section);
        EXPECT_EQ(s.admin.admin_user_search.empty(), !c.keeps_admin_search) << int(c.section);
        // Null when the effect is anything but a batch. For the other sections this shows only
        // that no batch was made, not that there was no effect at all.
        const auto* batch = std::get_if<std::vector<q::Effect>>(&e.kind);
        EXPECT_EQ(batch != nullptr, c.loads_console) << int(c.section);
        if (!batch) continue;
        ASSERT_EQ(batch->size(), 2u);
        // Counters first, then the queue.
        auto area = [](const q::Effect& x) {
            // Each part of the batch is a job that posts a message back to the loop. `std::get`
            // throws if a layer is of another kind, which fails the test, and the index tells
            // which admin message is inside.
            return std::get<q::AdminMsg>(*std::get<q::job::Emit>(*std::get<q::JobBox>(x.kind)).msg).index();
        };
        EXPECT_EQ(area((*batch)[0]), q::AdminMsg(msg::LoadAdminStats{}).index());
        EXPECT_EQ(area((*batch)[1]), q::AdminMsg(msg::LoadReports{}).index());
    }
}

TEST(Privacy, ChannelTypeSlugifiesTextChannelNames) {
    q::AppState s;
    s.servers.new_channel_name = "My Channel";
    post(s, msg::SetChannelType{1});
    EXPECT_TRUE(s.servers.new_channel_voice);
    EXPECT_EQ(s.servers.new_channel_name, "My Channel");
    // Turning to text rewrites the name in the same field, "My Channel" to "my-channel": lower
    // case, with a hyphen for the space. The typed form is not kept anywhere, so turning back to
    // voice could not restore it.
    post(s, msg::SetChannelType{0});
    EXPECT_FALSE(s.servers.new_channel_voice);
    EXPECT_EQ(s.servers.new_channel_name, "my-channel");
    // The field holds "my-channel" by now, so a name with capitals and a space is put in again;
    // otherwise the two toggles would have nothing to change.
    s.servers.new_channel_name = "Voice Room";
    post(s, msg::ToggleChannelType{});  // to voice: kept
    EXPECT_EQ(s.servers.new_channel_name, "Voice Room");
    post(s, msg::ToggleChannelType{});  // back to text: slugified
    EXPECT_FALSE(s.servers.new_channel_voice);
    EXPECT_EQ(s.servers.new_channel_name, "voice-room");
}

TEST(Privacy, ThePerChatSwitchShowsTheBackendsRefusalAndStays) {
    LoopHarness h(ann_signed_in());
    ASSERT_TRUE(h.wait_for(signed_in));
    q::AppState s;
    // `s` is a second state, apart from the loop's, so the test can step the reducer by hand. The
    // client is borrowed from the signed-in loop, so the job's request still reaches the loopback
    // backend.
    s.connection.client = h.read([](const q::AppState& st) { return st.connection.client; });
    s.connection.session = q::api::AuthSession{};
    // This state never went through a sign-in, so the token the backend knows is set by hand.
    s.connection.session->token = "tok-ann";
    EXPECT_TRUE(post(s, msg::ToggleConversationStore{}).is_none());  // no conversation open
    s.conversations.selected_conversation_id = "c1";
    auto e = post(s, msg::ToggleConversationStore{});
    ASSERT_FALSE(e.is_none());
    EXPECT_TRUE(s.conversations.conversation_store);  // nothing changes before the reply

    // The task against the backend: the per-chat switch is refused, and the refusal is shown.
    auto task = q::tasks::run_job(std::move(*std::get<q::JobBox>(e.kind)));
    // The job runs on the client's executor, and the future lets this thread wait for its message.
    // The job was moved out of `e`, so the effect must not be used again.
    auto result = q::runtime::asio::co_spawn(s.connection.client->executor, std::move(task),
                                             q::runtime::asio::use_future);
    // `get` blocks until the job is done and rethrows what it threw. The message then goes through
    // the reducer, as the loop would do it.
    q::update::reduce(s, result.get());
    EXPECT_EQ(q::status::chat_text(s), "Could not change this chat's history setting: Per-chat history settings are not available");
    EXPECT_TRUE(s.conversations.conversation_store);

    // A change the backend took is followed by a reload of what it stores for the chat.
    EXPECT_FALSE(post(s, msg::ConversationStoreSet{false}).is_none());
    EXPECT_FALSE(s.conversations.conversation_store);
    EXPECT_EQ(q::testing::shown_toast(s), "This chat: history OFF");
}
