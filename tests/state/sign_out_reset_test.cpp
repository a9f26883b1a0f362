// What a sign-out empties and what it keeps, field by field. Every area of the state is on one
// of the two lists below; a new area fails the count until it is placed, and a new field of an
// account-bound area is emptied with its area.
#include <boost/asio/io_context.hpp>

#include "net/client/client.hpp"
#include "runtime/asio.hpp"
#include "state/app_state.hpp"

#include <gtest/gtest.h>

#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

#include <functional>

namespace q = quorvane;

namespace {

// A desktop that does nothing, so that the "desktop" row has a real object to store in the state.
// That row asks just whether the pointer is still non-null after the reset, so the answers given
// here never matter. Every override has to be present all the same, because
// std::make_shared<Desktop>() needs a class without pure virtual methods left over.
struct Desktop : q::platform::Desktop {
    // Returns at once and drops the answer callback without calling it. A test that waits for a
    // picked file cannot use this stub as it stands.
    void pick_file(q::platform::FileFilter, q::platform::FileAnswer) override {}
    std::vector<q::platform::AudioDeviceInfo> audio_inputs() const override { return {}; }
    std::vector<q::platform::AudioDeviceInfo> audio_outputs() const override { return {}; }
};

struct Audio : q::platform::AudioHost {
    // The empty braces build an std::expected that holds a value, here an empty list. That is the
    // answer "no devices found" and not an error; an error would have to be returned as
    // std::unexpected.
    std::expected<std::vector<q::platform::AudioInputHandle>, std::string> input_devices() const override { return {}; }
    q::platform::AudioInputHandle default_input_device() const override { return nullptr; }
};

// Counts the members of an aggregate whose members are themselves plain structs.
struct AnyArea {
    // Claims to convert to whatever type an initialiser asks for, with T deduced from the member
    // being filled. It is declared without a body because area_count uses it just inside a
    // requires expression, which is checked by the compiler and not run. Code that really
    // converted an AnyArea would fail to link.
    template <class T>
    operator T() const;
};
// Finds the number of members by trying ever longer initialiser lists. Seen holds one AnyArea for
// each member that is already accounted for and starts out empty. For a struct of two members, one
// initialiser fits, two fit and three are too many, so the pack stops at two and the result is 2.
// For AppState the try with 33 has to fail for the assertion below to hold. The method works for
// aggregates alone: a constructor added to the type would change what the braces mean and so the
// count.
template <class T, class... Seen>
constexpr std::size_t area_count() {
    // Asks whether one more initialiser than the pack holds would still compile. Inside a template
    // an ill-formed expression makes the requires expression false and does not stop the build.
    // The branch not taken by if constexpr is not instantiated, and that is what ends the
    // recursion: with a plain if, the compiler would go on building longer packs without end.
    if constexpr (requires { T{Seen{}..., AnyArea{}}; })
        return area_count<T, Seen..., AnyArea>();
    else
        return sizeof...(Seen);
}

// connection (the session goes, the rest stays), toast, window, settings, panels, activity,
// links, images, auth, verify, friends, profile, conversations, search, calls, navigation, servers,
// voice, admin, bots, settings_window, user_settings, crypto, peer (the live links), the step's
// time, the data folder, the desktop and audio handles, the loop's presence refresh and typing
// periods, and the voice note's recording mark and recorder slot.
static_assert(area_count<q::AppState>() == 32,
              "a new area of AppState: put it on the kept or the emptied list of reset_for_sign_out and below");

// One row of the table: how to dirty a single field, how to see that it is dirty, and what the
// sign-out should do with it. The test knows nothing about the fields themselves, so covering a
// new field means adding a row and leaving the test body alone.
struct Field {
    // Used just in the failure messages. As all rows share one test body, this name is what tells
    // a reader which field went wrong.
    const char* name;
    // The answer expected from is_set after the reset. True means that the value has to survive,
    // false that it has to be gone. The test compares the two directly, so the flag is an
    // expectation and does not influence the reset.
    bool kept;
    // The value must differ from the one a fresh state has, or the row proves nothing. That is why
    // window_visible, share_activity, e2ee_pad_messages and members_panel_open are set to false
    // here: their checks count false as the changed value, and these must not hold at the start.
    std::function<void(q::AppState&)> set;           // gives the field a value of an account
    // Must be false on a fresh state and true right after set. Many emptied rows test for
    // "anything but the starting value" and not for the exact value written: auth_mode is set to 2
    // but checked against 0, and section is checked against SectionDirect. A reset that leaves
    // some other leftover in such a field is then caught as well.
    std::function<bool(const q::AppState&)> is_set;  // it still has that value
};

// The rows are finer than the areas on purpose, because several areas are split by a sign-out. In
// connection the session goes while api_url, line, client and saved_session stay; in conversations
// decrypt_tickets stays while the selection, the line and the waiting page go; admin,
// settings_window and peer are mixed in the same way. A reset that replaced one of these areas as
// a whole would empty its kept fields too and fail their rows, and one that skipped the area would
// fail the others.
const std::vector<Field>& fields() {
    // Built once, on the first call. The lambdas take auto& so that the same spelling serves both
    // columns: set receives a mutable state and is_set a const one. The rows for noise_gate,
    // voice_gains and voice_note_recorder go through a pointer without creating its target first,
    // so a fresh AppState has to bring these objects along. They must also exist after the reset,
    // since is_set reads through them again: the recorder slot has to be emptied, not set to null.
    static const std::vector<Field> table = {
        // Kept: the connection, the settings, the window, the panels, the activity.
        {"api_url", true, [](auto& s) { s.connection.api_url = "http://x"; }, [](auto& s) { return s.connection.api_url == "http://x"; }},
        {"line", true, [](auto& s) { s.connection.line = q::ConnectionState::Line::Connected; }, [](auto& s) { return s.connection.line == q::ConnectionState::Line::Connected; }},
        {"client", true, [](auto& s) { s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://x"); }, [](auto& s) { return s.connection.client != nullptr; }},
        {"saved_session", true, [](auto& s) { s.connection.saved_session = "tok"; }, [](auto& s) { return s.connection.saved_session.has_value(); }},
        {"window_visible", true, [](auto& s) { s.window.window_visible = false; }, [](auto& s) { return !s.window.window_visible; }},
        {"tray_ready", true, [](auto& s) { s.window.tray_ready = true; }, [](auto& s) { return s.window.tray_ready; }},
        {"input_device", true, [](auto& s) { s.settings.input_device = "mic"; }, [](auto& s) { return s.settings.input_device.has_value(); }},
        {"output_device", true, [](auto& s) { s.settings.output_device = "spk"; }, [](auto& s) { return s.settings.output_device.has_value(); }},
        {"noise_gate", true, [](auto& s) { s.settings.noise_gate->store(0.5f); }, [](auto& s) { return s.settings.noise_gate->load() == 0.5f; }},
        {"voice_gains", true, [](auto& s) { s.settings.voice_gains->gains["u"] = 2; }, [](auto& s) { return !s.settings.voice_gains->copy().empty(); }},
        {"ui_scale", true, [](auto& s) { s.settings.ui_scale = 1.2f; }, [](auto& s) { return s.settings.ui_scale == 1.2f; }},
        {"share_activity", true, [](auto& s) { s.settings.share_activity = false; }, [](auto& s) { return !s.settings.share_activity; }},
        {"e2ee_pad_messages", true, [](auto& s) { s.settings.e2ee_pad_messages = false; }, [](auto& s) { return !s.settings.e2ee_pad_messages; }},
        {"chat_ttl_seconds", true, [](auto& s) { s.settings.chat_ttl_seconds["c"] = 60; }, [](auto& s) { return !s.settings.chat_ttl_seconds.empty(); }},
        {"sidebar_width", true, [](auto& s) { s.panels.sidebar_width = 300; }, [](auto& s) { return s.panels.sidebar_width == 300; }},
        {"members_panel_width", true, [](auto& s) { s.panels.members_panel_width = 300; }, [](auto& s) { return s.panels.members_panel_width == 300; }},
        {"members_panel_open", true, [](auto& s) { s.panels.members_panel_open = false; }, [](auto& s) { return !s.panels.members_panel_open; }},
        {"activity", true, [](auto& s) { s.activity.name = "Editor"; }, [](auto& s) { return s.activity.name == "Editor"; }},
        {"desktop", true, [](auto& s) { s.desktop = std::make_shared<Desktop>(); }, [](auto& s) { return s.desktop != nullptr; }},
        {"audio", true, [](auto& s) { s.audio = std::make_shared<Audio>(); }, [](auto& s) { return s.audio != nullptr; }},
        // The loop's timing, set once at start.
        {"presence_refresh", true, [](auto& s) { s.presence_refresh = std::chrono::seconds(2); }, [](auto& s) { return s.presence_refresh == std::chrono::seconds(2); }},
        {"now", true, [](auto& s) { s.now.wall_ms = 42; }, [](auto& s) { return s.now.wall_ms == 42; }},
        {"typing_periods", true, [](auto& s) { s.typing_periods.gone_window = std::chrono::seconds(1); }, [](auto& s) { return s.typing_periods.gone_window == std::chrono::seconds(1); }},
        // The data folder is the client's, not the account's.
        {"data_dir", true, [](auto& s) { s.local.data_dir = "/data"; }, [](auto& s) { return s.local.data_dir == "/data"; }},
        // Tickets keep counting: a decryption of the old account never matches a page of the next.
        {"decrypt_tickets", true, [](auto& s) { s.conversations.decrypt_tickets = 7; }, [](auto& s) { return s.conversations.decrypt_tickets == 7; }},
        // The console's filter and the settings editor outlive the account.
        {"admin_report_filter", true, [](auto& s) { s.admin.admin_report_filter = "dismissed"; }, [](auto& s) { return s.admin.admin_report_filter == "dismissed"; }},
        {"profile_display_name_input", true, [](auto& s) { s.settings_window.profile_display_name_input = "Ann"; }, [](auto& s) { return !s.settings_window.profile_display_name_input.empty(); }},
        {"input_devices", true, [](auto& s) { s.settings_window.input_devices = {{"mic", "Mic"}}; }, [](auto& s) { return !s.settings_window.input_devices.empty(); }},
        {"pending_link", true, [](auto& s) { s.links.pending_link = "ozmira://join/x"; }, [](auto& s) { return s.links.pending_link.has_value(); }},
        {"image_cache", true, [](auto& s) { s.images.image_cache["http://x/a"] = std::make_shared<const std::vector<std::uint8_t>>(1, 1); }, [](auto& s) { return !s.images.image_cache.empty(); }},
        {"failed_image_urls", true, [](auto& s) { s.images.failed_image_urls.insert("http://x/b"); }, [](auto& s) { return !s.images.failed_image_urls.empty(); }},
        {"join_confirm_open", true, [](auto& s) { s.links.join_confirm_open = true; }, [](auto& s) { return s.links.join_confirm_open; }},
        // Emptied: the session and everything that belongs to the account.
        // The bots page is the account's: the next one never sees its bots, name or notice.
        {"my_bots", false, [](auto& s) { s.bots.my_bots.resize(1); }, [](auto& s) { return !s.bots.my_bots.empty(); }},
        {"bot_name_input", false, [](auto& s) { s.bots.bot_name_input = "b"; }, [](auto& s) { return !s.bots.bot_name_input.empty(); }},
        {"bots_notice", false, [](auto& s) { s.bots.bots_notice = q::Notice{"x", true}; }, [](auto& s) { return s.bots.bots_notice.has_value(); }},
        {"session", false, [](auto& s) { s.connection.session = q::api::AuthSession{}; }, [](auto& s) { return s.connection.session.has_value(); }},
        // A recording of the account ends with it: the next account never gets it attached.
        {"voice_note_recording", false, [](auto& s) { s.voice_note_recording = true; }, [](auto& s) { return s.voice_note_recording; }},
        {"voice_note_recorder", false, [](auto& s) { s.voice_note_recorder->put(q::platform::VoiceNoteRecorder(std::make_shared<q::platform::VoiceNoteBuffer>(), std::make_shared<std::atomic<bool>>(false), std::thread(), 8000)); }, [](auto& s) { return s.voice_note_recorder->holds(); }},
        {"toast", false, [](auto& s) { s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "hi")); }, [](auto& s) { return q::testing::shown_toast(s).has_value(); }},
        {"section", false, [](auto& s) { s.navigation.section = q::SectionServer; }, [](auto& s) { return s.navigation.section != q::SectionDirect; }},
        {"server_line", false, [](auto& s) { s.servers.server_line = q::ServerLine{q::ServerCause::IconTooLarge}; }, [](auto& s) { return s.servers.server_line.has_value(); }},
        {"auth_mode", false, [](auto& s) { s.auth.auth_mode = 2; }, [](auto& s) { return s.auth.auth_mode != 0; }},
        {"auth_username", false, [](auto& s) { s.auth.auth_username = "ann"; }, [](auto& s) { return !s.auth.auth_username.empty(); }},
        {"auth_password", false, [](auto& s) { s.auth.auth_password = "pw"; }, [](auto& s) { return !s.auth.auth_password.empty(); }},
        {"auth_display_name", false, [](auto& s) { s.auth.auth_display_name = "Ann"; }, [](auto& s) { return !s.auth.auth_display_name.empty(); }},
        {"auth_email", false, [](auto& s) { s.auth.auth_email = "a@b.c"; }, [](auto& s) { return !s.auth.auth_email.empty(); }},
        {"auth_password_confirm", false, [](auto& s) { s.auth.auth_password_confirm = "pw"; }, [](auto& s) { return !s.auth.auth_password_confirm.empty(); }},
        {"auth_reset_code", false, [](auto& s) { s.auth.auth_reset_code = "123456"; }, [](auto& s) { return !s.auth.auth_reset_code.empty(); }},
        {"auth_error", false, [](auto& s) { s.auth.auth_error = q::AuthLine{q::AuthCause::Said, "x"}; }, [](auto& s) { return s.auth.auth_error.has_value(); }},
        {"auth_username_error", false, [](auto& s) { s.auth.auth_username_error = "x"; }, [](auto& s) { return s.auth.auth_username_error.has_value(); }},
        {"auth_password_error", false, [](auto& s) { s.auth.auth_password_error = "x"; }, [](auto& s) { return s.auth.auth_password_error.has_value(); }},
        {"auth_email_error", false, [](auto& s) { s.auth.auth_email_error = "x"; }, [](auto& s) { return s.auth.auth_email_error.has_value(); }},
        {"auth_busy", false, [](auto& s) { s.auth.auth_busy = true; }, [](auto& s) { return s.auth.auth_busy; }},
        {"reset_code_sent", false, [](auto& s) { s.auth.reset_code_sent = true; }, [](auto& s) { return s.auth.reset_code_sent; }},
        {"verify_email", false, [](auto& s) { s.verify.verify_email = "a@b.c"; }, [](auto& s) { return !s.verify.verify_email.empty(); }},
        {"verify_code", false, [](auto& s) { s.verify.verify_code = "1"; }, [](auto& s) { return !s.verify.verify_code.empty(); }},
        {"verify_error", false, [](auto& s) { s.verify.verify_error = q::AuthLine{q::AuthCause::Said, "x"}; }, [](auto& s) { return s.verify.verify_error.has_value(); }},
        {"verify_busy", false, [](auto& s) { s.verify.verify_busy = true; }, [](auto& s) { return s.verify.verify_busy; }},
        {"verify_code_sent", false, [](auto& s) { s.verify.verify_code_sent = true; }, [](auto& s) { return s.verify.verify_code_sent; }},
        {"friends_filter", false, [](auto& s) { s.friends.friends_filter = "al"; }, [](auto& s) { return !s.friends.friends_filter.empty(); }},
        {"call_line", false, [](auto& s) { s.calls.call_line = q::CallLine{q::CallCause::Failed, "x"}; }, [](auto& s) { return s.calls.call_line.has_value(); }},
        {"end_line", false, [](auto& s) { s.calls.end_line = q::CallLine{q::CallCause::Declined}; }, [](auto& s) { return s.calls.end_line.has_value(); }},
        {"current_password_input", false, [](auto& s) { s.user_settings.current_password_input = "pw"; }, [](auto& s) { return !s.user_settings.current_password_input.empty(); }},
        {"new_password_input", false, [](auto& s) { s.user_settings.new_password_input = "pw"; }, [](auto& s) { return !s.user_settings.new_password_input.empty(); }},
        {"confirm_password_input", false, [](auto& s) { s.user_settings.confirm_password_input = "pw"; }, [](auto& s) { return !s.user_settings.confirm_password_input.empty(); }},
        {"password_notice", false, [](auto& s) { s.user_settings.password_notice = q::Notice{"x", true}; }, [](auto& s) { return s.user_settings.password_notice.has_value(); }},
        {"chat_line", false, [](auto& s) { s.conversations.chat_line = q::ChatLine{q::ChatCause::SendFailed, "x"}; }, [](auto& s) { return s.conversations.chat_line.has_value(); }},
        // The live lists of the account.
        {"friends", false, [](auto& s) { s.friends.friends.resize(1); }, [](auto& s) { return !s.friends.friends.empty(); }},
        {"people_results", false, [](auto& s) { s.friends.people_results.resize(1); }, [](auto& s) { return !s.friends.people_results.empty(); }},
        {"friend_request_sending", false, [](auto& s) { s.friends.friend_request_sending = true; }, [](auto& s) { return s.friends.friend_request_sending; }},
        {"block_confirm_user", false, [](auto& s) { s.friends.block_confirm_user = "u"; }, [](auto& s) { return s.friends.block_confirm_user.has_value(); }},
        {"profile_card", false, [](auto& s) { s.profile.profile_card = q::api::UserProfile{}; }, [](auto& s) { return s.profile.profile_card.has_value(); }},
        {"profile_error", false, [](auto& s) { s.profile.profile_error = q::client::Failure{}; }, [](auto& s) { return s.profile.profile_error.has_value(); }},
        {"selected_conversation_id", false, [](auto& s) { s.conversations.selected_conversation_id = "c"; }, [](auto& s) { return s.conversations.selected_conversation_id.has_value(); }},
        {"my_call", false, [](auto& s) { s.calls.my_call = q::api::MyCall{}; }, [](auto& s) { return s.calls.my_call.has_value(); }},
        {"selected_server_id", false, [](auto& s) { s.servers.selected_server_id = "s"; }, [](auto& s) { return s.servers.selected_server_id.has_value(); }},
        {"voice_channel_id", false, [](auto& s) { s.voice.voice_channel_id = "v"; }, [](auto& s) { return s.voice.voice_channel_id.has_value(); }},
        {"admin_users", false, [](auto& s) { s.admin.admin_users.resize(1); }, [](auto& s) { return !s.admin.admin_users.empty(); }},
        {"new_channel_name", false, [](auto& s) { s.servers.new_channel_name = "general"; }, [](auto& s) { return !s.servers.new_channel_name.empty(); }},
        {"admin_stats", false, [](auto& s) { s.admin.admin_stats = q::api::AdminStats{}; }, [](auto& s) { return s.admin.admin_stats.has_value(); }},
        {"admin_reason", false, [](auto& s) { s.admin.admin_reason = "spam"; }, [](auto& s) { return !s.admin.admin_reason.empty(); }},
        {"admin_user_detail", false, [](auto& s) { s.admin.admin_user_detail = q::api::AdminUserInfo{}; }, [](auto& s) { return s.admin.admin_user_detail.has_value(); }},
        {"new_bot_token", false, [](auto& s) { s.bots.new_bot_token = "secret"; }, [](auto& s) { return s.bots.new_bot_token.has_value(); }},
        {"user_settings_open", false, [](auto& s) { s.settings_window.user_settings_open = true; }, [](auto& s) { return s.settings_window.user_settings_open; }},
        {"user_settings_tab", false, [](auto& s) { s.settings_window.user_settings_tab = 3; }, [](auto& s) { return s.settings_window.user_settings_tab != 0; }},
        {"settings_notice", false, [](auto& s) { s.settings_window.settings_notice = q::Notice{"x", false}; }, [](auto& s) { return s.settings_window.settings_notice.has_value(); }},
        {"privacy_notice", false, [](auto& s) { s.settings_window.privacy_notice = q::Notice{"x", true}; }, [](auto& s) { return s.settings_window.privacy_notice.has_value(); }},
        {"profile_saving", false, [](auto& s) { s.settings_window.profile_saving = true; }, [](auto& s) { return s.settings_window.profile_saving; }},
        {"message_search_results", false, [](auto& s) { s.search.message_search_results.resize(1); }, [](auto& s) { return !s.search.message_search_results.empty(); }},
        {"pending_update", true, [](auto& s) { s.window.pending_update = q::PendingUpdate{"/tmp/u", 1}; }, [](auto& s) { return s.window.pending_update.has_value(); }},
        {"live_messages", false, [](auto& s) { s.peer.live_messages["p"].emplace_back(); }, [](auto& s) { return !s.peer.live_messages.empty(); }},
        {"peer_link_said", false, [](auto& s) { s.peer.peer_link_said["p"] = q::LinkSaid{q::LinkSaid::Kind::Ready}; }, [](auto& s) { return !s.peer.peer_link_said.empty(); }},
        {"peer_photo_seq", true, [](auto& s) { s.peer.peer_photo_seq = 3; }, [](auto& s) { return s.peer.peer_photo_seq == 3; }},
        {"group_keys", false, [](auto& s) { s.crypto.group_keys = q::crypto::GroupKeyStore{}; }, [](auto& s) { return s.crypto.group_keys.has_value(); }},
        {"vault_loaded", false, [](auto& s) { s.crypto.vault_loaded = true; }, [](auto& s) { return s.crypto.vault_loaded; }},
        {"waiting_page", false, [](auto& s) { s.conversations.waiting_page = q::ConversationsState::WaitingPage{1, nullptr}; }, [](auto& s) { return s.conversations.waiting_page.has_value(); }},
    };
    // A reference to the static table, valid for the rest of the program, so both loops of the
    // test walk the same rows. The flag of a row decides what is expected, not its place:
    // pending_update and peer_photo_seq stand among the emptied rows but are marked as kept.
    return table;
}

}  // namespace

// Runs in three steps: dirty the whole state, sign out once, then compare each field with its
// flag. A field without a row is not looked at here. The count of areas above notices a new area,
// but not a new field inside an existing one.
TEST(SignOutReset, EmptiesEveryAccountFieldAndKeepsTheRest) {
    q::AppState s;
    // All rows write to the same state, so the reset meets an account with everything in use at
    // once. It also means that rows have to be independent: a set that made the check of a later
    // row true would stop the test when that row's turn came.
    for (const auto& f : fields()) {
        // Guards the row itself. If the check already held on an untouched state, a kept row would
        // pass even after a reset that wiped the field. A changed default, such as a window that
        // starts hidden, shows up here and not as a false success further down.
        ASSERT_FALSE(f.is_set(s)) << f.name << " already has the test's value at start";
        f.set(s);
        // Reads the value back, because a set that wrote to the wrong place would let an emptied
        // row pass with nothing ever put in. Both checks in this loop are ASSERTs: after a broken
        // row the comparison below would mean little.
        ASSERT_TRUE(f.is_set(s)) << f.name;
    }
    s.reset_for_sign_out();
    // An EXPECT, so that one run names every field that is wrong. For session the flag is false
    // and the check should be false too; for api_url both should be true. If they differ, the flag
    // alone tells the direction: a kept field can just be "lost" and an emptied one just "kept".
    for (const auto& f : fields()) EXPECT_EQ(f.is_set(s), f.kept) << f.name << (f.kept ? " was lost" : " was kept");
}
