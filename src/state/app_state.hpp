#pragma once
// The one record of everything the client knows and shows. Owned by the network loop and
// changed only by the reducer, one message at a time, so it needs no lock; only the shared
// handles below are read by other threads, each under its own atomic or mutex.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <map>
#include <set>
#include <vector>
#include <utility>

#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/trust_store.hpp"
#include "net/client/client.hpp"
#include "records/user_records.hpp"
#include "state/effect.hpp"

namespace quorvane {

using MonoClock = std::chrono::steady_clock;

//! Window commands for the UI thread.
enum WindowCommand : std::uint8_t { WindowHide = 0, WindowShow = 1, WindowQuit = 2, WindowNone = 255 };

//! Sign-out empties `session` alone (reset_for_sign_out); a field added here is kept unless
//! it is added there too.
struct ConnectionState {
    std::string api_url;  // the backend base URL the state was built for
    std::string status = "Connecting to server...";
    client::ApiHandle client;                  // absent until the first ServerConnected
    std::optional<std::string> saved_session;  // the token of "session.txt", until used
    std::optional<api::AuthSession> session;   // present exactly while signed in
};

struct ToastState {
    std::optional<std::string> toast;
    MonoClock::time_point toast_at{};  // meaningful only while `toast` is present
};

struct WindowState {
    std::uint8_t window_request = WindowNone;  // taken and reset by the loop after each step
    bool window_visible = true;
    bool tray_ready = false;
    //! A text for the system clipboard; taken by the loop after the step like `window_request`.
    std::optional<std::string> clipboard_request;
};

//! Per-user playback gains, read live by the audio threads.
struct VoiceGains {
    mutable std::mutex mutex;
    std::unordered_map<std::string, float> gains;
    std::unordered_map<std::string, float> copy() const {
        std::lock_guard lock(mutex);
        return gains;
    }
};

//! The local settings ("settings.json") as the state holds them.
struct SettingsState {
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    std::shared_ptr<std::atomic<float>> noise_gate = std::make_shared<std::atomic<float>>(0.008f);
    std::shared_ptr<VoiceGains> voice_gains = std::make_shared<VoiceGains>();
    float ui_scale = 1.0f;
    bool share_activity = true;
    bool e2ee_pad_messages = true;
    std::unordered_map<std::string, std::int64_t> chat_ttl_seconds;  // only positive counts
};

//! The side panel and the members panel of the home layout.
struct PanelState {
    float sidebar_width = 260.0f;
    float members_panel_width = 220.0f;
    float members_panel_pos = 220.0f;
    float members_panel_target = 220.0f;
    bool members_panel_open = true;
    std::uint8_t panel_drag = 2;  // 0 side panel, 1 members panel, 2 none
    bool panel_drag_active = false;
    float panel_drag_start_x = 0;
    float panel_drag_start_width = 0;
};

//! The detected application activity: its name and icon text.
struct ActivityState {
    std::string name;
    std::string icon;
};

//! The sign-in view: its mode, six fields, four error lines and the reset's two stages.
struct AuthFormState {
    std::uint8_t auth_mode = 0;  // 0 sign in, 1 sign up, 2 password reset
    std::string auth_username;
    std::string auth_password;  // in reset mode the new password
    std::string auth_display_name;
    std::string auth_email;
    std::string auth_password_confirm;
    std::string auth_reset_code;  // ASCII digits only, at most 6
    std::optional<std::string> auth_error;
    std::optional<std::string> auth_username_error;
    std::optional<std::string> auth_password_error;
    std::optional<std::string> auth_email_error;
    bool auth_busy = false;        // a sign-in, sign-up or reset request is in flight
    bool reset_code_sent = false;  // reset mode asks for the code and the new password
};

//! The e-mail verification view: the e-mail stage, then the code stage.
struct VerifyState {
    std::string verify_email;
    std::string verify_code;
    std::optional<std::string> verify_error;
    bool verify_busy = false;
    bool verify_code_sent = false;
};

//! The friends panel, and the user's friends and requests as the live lists last delivered them.
struct FriendsState {
    std::string friends_filter;  // the "Filter friends" text, as typed
    std::vector<api::Friend> friends;
    std::vector<api::IncomingFriendRequest> incoming_requests;
    std::vector<api::OutgoingFriendRequest> outgoing_requests;
    SocialStats social_stats;
    std::vector<api::FriendSuggestion> suggestions;
    std::vector<api::UserBrief> blocked_users;
    bool incoming_requests_seen = false;  // the first delivery after start announces nothing
};

//! The attachment waiting in the composer.
struct ComposerAttachment {
    std::vector<std::uint8_t> bytes;
    std::string mime;
};

//! The message a reply answers: its id, then the two texts of the reply banner.
struct ReplyTarget {
    std::string message_id;
    std::string author;
    std::string text;
};

//! A send or edit under way: what the composer held, so that it is emptied only once the
//! backend took the message and is kept, with the error, when it did not.
struct PendingSend {
    std::string conversation_id;
    std::string composer_text;
    std::optional<std::string> editing_message_id;  // an edit
    bool editing_encrypted = false;
};

//! The conversation list, the open conversation and what is shown of it.
struct ConversationsState {
    std::optional<std::string> chat_error;  // the conversation view's error line
    std::vector<api::Conversation> conversations;
    bool conversations_seen = false;
    std::optional<std::string> selected_conversation_id;
    std::optional<std::string> selected_conversation_kind;  // "direct", "group", "voice", ...
    std::optional<std::string> selected_peer_user_id;       // the other user of a direct one
    std::vector<api::Message> messages;
    //! The last page as delivered, still encrypted: decrypted again when a group key arrives.
    std::vector<api::Message> delivered_messages;
    std::vector<api::Message> pinned_messages;
    std::vector<std::string> typing_users;  // who else is typing in the open conversation
    //! Peer invites loaded while no live link to the peer is known: user id -> invite.
    std::map<std::string, std::string, std::less<>> pending_peer_invites;

    // The conversation list: each conversation's activity as of the previous delivery, and
    // the activity at which the open one was last marked read.
    std::unordered_map<std::string, std::int64_t> conversation_activity;
    std::unordered_map<std::string, std::int64_t> read_marks;
    std::optional<std::string> selected_conversation_title;
    // The group-creation panel of the direct-message sidebar.
    bool group_create_open = false;
    std::string group_name_input;
    std::set<std::string> group_members;  // byte order
    std::optional<std::string> group_error;
    // The open conversation's view.
    bool messages_loading = false;  // its first page has not arrived yet
    bool conversation_overlay_open = false;
    std::optional<std::string> report_target;     // the message whose report menu is open
    std::optional<std::string> image_viewer_key;  // the media key shown full size
    bool conversation_store = true;               // its history is stored on the backend
    bool conversation_allows_storage = true;
    // The composer.
    std::string composer_text;
    std::vector<std::string> mention_suggestions;
    std::optional<ComposerAttachment> composer_attachment;
    bool sending = false;  // a send or edit is under way
    std::optional<PendingSend> pending_send;
    bool typing_active = false;
    std::optional<MonoClock::time_point> typing_sent_at;
    std::optional<ReplyTarget> reply_target;
    std::optional<std::string> editing_message_id;
    bool editing_encrypted = false;
    // Clearing the chat.
    bool clear_chat_confirm = false;
    bool clearing_chat = false;
};

//! The user's servers, the selected one and its live lists.
struct ServersState {
    std::vector<api::Server> servers;
    std::optional<std::string> selected_server_id;
    bool server_settings_open = false;
    std::vector<api::Channel> channels;
    std::vector<api::Member> members;
    std::vector<api::Role> roles;
    std::uint32_t my_permissions = 0;
};

//! The joined voice channel and who is in the voice room shown.
struct VoiceState {
    std::optional<std::string> voice_channel_id;
    std::vector<api::UserBrief> voice_participants;
};

struct AdminState {
    std::vector<api::AdminUser> admin_users;
};

//! The one-to-one call.
struct CallState {
    std::optional<std::string> call_status;
    std::optional<api::MyCall> my_call;  // as the call subscription last reported it
};

//! A notice line of the settings windows: its text, and whether it reports an error.
struct Notice {
    std::string text;
    bool error = false;
    bool operator==(const Notice&) const = default;
};

//! The user settings window's password section.
struct UserSettingsState {
    std::string current_password_input;
    std::string new_password_input;
    std::string confirm_password_input;
    std::optional<Notice> password_notice;
};

//! The account's encryption state.
struct CryptoState {
    //! The group keys held; loaded the first time they are needed after sign-in.
    std::optional<crypto::GroupKeyStore> group_keys;
    //! Set at sign-in when the account's identity is unlocked.
    std::optional<std::string> own_public_key;
    crypto::VerifiedPeerStore verified_peers;
};

struct LinkState {
    //! A link that came before the backend client: resolved once the client is up.
    std::optional<std::string> pending_link;
};

struct AppState {
    ConnectionState connection;
    ToastState toast;
    WindowState window;
    SettingsState settings;
    PanelState panels;
    ActivityState activity;
    LinkState links;
    // Account-bound: emptied whole by reset_for_sign_out.
    AuthFormState auth;
    VerifyState verify;
    FriendsState friends;
    ConversationsState conversations;
    CallState calls;
    ServersState servers;
    VoiceState voice;
    AdminState admin;
    UserSettingsState user_settings;
    CryptoState crypto;

    //! The state at start, read from the data folder's files, and the first effect: the
    //! connect task for `api_url`.
    static std::pair<AppState, Effect> create(std::string api_url);

    //! Shows `text` as the toast for 3 s from now, replacing any earlier one.
    void set_toast(std::string text);
    void set_toast(std::string_view text) { set_toast(std::string(text)); }
    void set_toast(const char* text) { set_toast(std::string(text)); }

    //! Back to the signed-out phase: the session and everything bound to the account go, the
    //! connection, settings, window, panels, activity and a waiting link stay.
    void reset_for_sign_out();

    //! Writes the settings as they stand to "settings.json".
    void persist_settings() const;
};

//! The state's settings from the stored record: absent fields take their start values and the
//! UI scale is held within 0.8 … 1.4.
SettingsState settings_from(const crypto::PersistedSettings& stored);

}  // namespace quorvane
