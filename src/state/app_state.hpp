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
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <map>
#include <vector>
#include <utility>
#include <variant>

#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/local_folder.hpp"
#include "crypto/stores/settings_record.hpp"
#include "crypto/stores/trust_store.hpp"
#include "net/client/api_handle.hpp"
#include "net/peer/peer_link_types.hpp"
#include "platform/audio_input.hpp"
#include "platform/desktop.hpp"
#include "platform/voice_note_recorder.hpp"
#include "records/admin_records.hpp"
#include "records/call_media.hpp"
#include "records/call_records.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member_records.hpp"
#include "records/message_records.hpp"
#include "records/report_bot_records.hpp"
#include "records/share_feed.hpp"
#include "records/people_records.hpp"
#include "records/request_records.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "runtime/sender.hpp"
#include "state/effect.hpp"
#include "state/social_stats.hpp"
#include "util/shared_list.hpp"

namespace quorvane {

using MonoClock = std::chrono::steady_clock;

//! Window commands for the UI thread.
enum WindowCommand : std::uint8_t { WindowHide = 0, WindowShow = 1, WindowQuit = 2, WindowNone = 255 };

//! Sign-out empties `session` and the two flags alone (reset_for_sign_out); a field added here
//! is kept unless it is added there too.
struct ConnectionState {
    std::string api_url;  // the backend base URL the state was built for
    std::string status = "Connecting to server...";
    client::ApiHandle client;                  // absent until the first ServerConnected
    std::optional<std::string> saved_session;  // the token of "session.txt", until used
    std::optional<api::AuthSession> session;   // present exactly while signed in
    //! The realtime socket of the session closed and has not opened again yet.
    bool link_lost = false;
    //! The restore of the saved sign-in could not reach the backend and is tried again by itself.
    bool restore_retrying = false;
};

struct ToastState {
    std::optional<std::string> toast;
    MonoClock::time_point toast_at{};  // meaningful only while `toast` is present
};

//! Puts a text on the system clipboard; a clipboard that cannot be opened is left as it was.
struct CopyTextRequest { std::string text; };
//! Swaps the executable for the downloaded update, then starts it again when `restart`. Asked
//! for just before a quit: handed over ahead of the quit command of the same step.
struct ApplyUpdateRequest {
    std::string path;
    bool restart = false;
};
//! Work that only the UI thread can do, asked for by a step and handed over after it.
using UiRequest = std::variant<CopyTextRequest, ApplyUpdateRequest>;

//! A downloaded update waiting to be installed: its file, and the word delivered with it.
struct PendingUpdate {
    std::string path;
    std::uint64_t word = 0;
};

struct WindowState {
    std::uint8_t window_request = WindowNone;  // taken and reset by the loop after each step
    std::vector<UiRequest> ui_requests;        // taken by the loop after each step
    bool window_visible = true;
    bool tray_ready = false;
    std::optional<std::string> ping_status;  // the about page's server ping line
    std::optional<std::string> update_status;  // the about page's update line
    std::optional<PendingUpdate> pending_update;
    bool update_checking = false;    // a check runs: another waits for its answer
    bool update_installing = false;  // the downloaded file is being checked before the restart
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
    // The chosen devices' ids (a name when saved by an earlier version); none: the system default.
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
    std::uint8_t friends_tab = 0;          // 0 all, 1 online, 2 favourites
    std::optional<std::string> friends_notice;  // the friends panel's one status or error line
    std::string people_search;             // the people search box, as typed
    std::vector<api::PeopleSearchResult> people_results;
    std::string friend_request_note;       // at most 200 characters
    bool friend_request_sending = false;   // a friend request is under way
    std::optional<std::string> block_confirm_user;  // whose block waits for confirmation
    //! Online friends whose direct conversation was asked for and has not shown up in the
    //! conversation list yet: not asked again meanwhile.
    std::set<std::string, std::less<>> direct_conversation_asked;
};

//! Image bytes, never changed once stored: the window's snapshots share them instead of copying.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
inline SharedBytes share_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

//! The cache key prefix of media that exist only on this machine (photos and attachments sent or
//! received over a live link), followed by the message id.
inline constexpr std::string_view local_media_prefix = "vaultmedia:";

//! Downloaded avatars, banners and icons by address, and the addresses that failed (not tried
//! again). Kept across sign-out: the addresses are the same for whoever signs in next.
struct ImageState {
    std::unordered_map<std::string, SharedBytes> image_cache;
    std::unordered_set<std::string> failed_image_urls;
    std::unordered_set<std::string> images_in_flight;  // asked for, not answered yet
};

//! The profile card: the profile shown, or the error of its load.
struct ProfileState {
    std::optional<api::UserProfile> profile_card;
    std::optional<std::string> profile_error;
};

//! The attachment waiting in the composer.
struct ComposerAttachment {
    std::vector<std::uint8_t> bytes;
    std::string mime;
};
//! The type of a recorded voice note's file: an attachment of this type is a voice note.
inline constexpr std::string_view voice_note_mime = "audio/wav";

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

//! A new message whose request went out but whose reply was lost: sending the same text again
//! first looks whether the backend holds it.
struct UnconfirmedSend {
    std::string conversation_id;
    std::string text;
    std::int64_t at_ms = 0;  // milliseconds since the Unix epoch
};

//! The conversation list, the open conversation and what is shown of it.
inline constexpr std::chrono::seconds typing_gone_window{6};

struct ConversationsState {
    std::optional<std::string> chat_error;  // the conversation view's error line
    std::vector<api::Conversation> conversations;
    bool conversations_seen = false;
    std::optional<std::string> selected_conversation_id;
    std::optional<std::string> selected_conversation_kind;  // "direct", "group", "voice", ...
    std::optional<std::string> selected_peer_user_id;       // the other user of a direct one
    std::vector<api::Message> messages;
    //! The last page as delivered, still encrypted (shared with its live query): decrypted again
    //! when a group key arrives. `messages` begins with `page_intact` messages made from its
    //! first ones, unchanged since; the next page keeps them when it keeps theirs.
    std::shared_ptr<const std::vector<api::Message>> delivered_page;
    std::size_t page_intact = 0;
    std::vector<api::Message> pinned_messages;
    //! Counted up whenever the open conversation gained messages (a longer page, a live message,
    //! an echo): each raise scrolls the window's message list to the newest message once.
    std::uint32_t scroll_to_latest = 0;
    std::optional<std::string> selected_conversation_title;
    bool messages_loading = false;
    //! A direct conversation's pages are decrypted by a job: the page delivered last waits here
    //! (`ticket` names its job) and is shown once decrypted; the list shows the previous page
    //! meanwhile. Only the newest waits: an older result is dropped. A group page that comes
    //! before the vault is loaded waits here too, with the ticket 0.
    struct WaitingPage {
        std::uint64_t ticket = 0;
        std::shared_ptr<const std::vector<api::Message>> delivered;
    };
    std::optional<WaitingPage> waiting_page;
    std::uint64_t waiting_pins = 0;  // the ticket of the pinned messages' decryption, 0: none
    std::uint64_t decrypt_tickets = 0;
    std::vector<std::string> typing_users;  // who else is typing in the open conversation
    //! Who wrote a message of the open conversation while it was open, and when it arrived: their
    //! name stays off the typing line for `typing_gone_window`, while the typing subscription may
    //! still list them (it keeps a name up to 6 s after that user's last typing frame).
    std::map<std::string, MonoClock::time_point, std::less<>> typing_gone;
    bool typing_active = false;             // the user's typing signal is on
    std::optional<MonoClock::time_point> typing_sent_at;  // when it was last sent
    // The open conversation's history storage, as last loaded.
    bool conversation_store = true;
    bool conversation_allows_storage = true;
    //! Peer invites loaded while no live link to the peer is known: user id -> invite.
    std::map<std::string, std::string, std::less<>> pending_peer_invites;

    // The conversation list: each conversation's activity as of the previous delivery, and
    // the activity at which the open one was last marked read.
    std::unordered_map<std::string, std::int64_t> conversation_activity;
    std::unordered_map<std::string, std::int64_t> read_marks;
    // The group-creation panel of the direct-message sidebar.
    bool group_create_open = false;
    std::string group_name_input;
    std::set<std::string> group_members;  // byte order
    std::optional<std::string> group_error;
    // The open conversation's view.
    bool conversation_overlay_open = false;
    std::optional<std::string> report_target;     // the message whose report menu is open
    std::optional<std::string> image_viewer_key;  // the media key shown full size
    // The composer.
    std::string composer_text;
    std::vector<std::string> mention_suggestions;
    std::optional<ComposerAttachment> composer_attachment;
    bool sending = false;  // a send or edit is under way
    std::optional<PendingSend> pending_send;
    std::optional<UnconfirmedSend> unconfirmed_send;
    std::optional<ReplyTarget> reply_target;
    std::optional<std::string> editing_message_id;
    bool editing_encrypted = false;
    // Clearing the chat.
    bool clear_chat_confirm = false;
    bool clearing_chat = false;
    //! The user's own messages whose lifetime ran out and whose deletion was asked for: asked
    //! once each, not again on every tick while the list still shows them.
    std::set<std::string, std::less<>> expiry_deletes_sent;
};

//! The message search dialog. Hits are kept only while it is open.
struct SearchState {
    bool message_search_open = false;
    std::string message_search_query;  // as typed
    std::vector<api::MessageSearchHit> message_search_results;
};

//! What the home view shows: Direct 0, Friends 1, Invites 2, Server 3, Admin 4.
enum SidebarSection : std::uint8_t { SectionDirect = 0, SectionFriends = 1, SectionInvites = 2, SectionServer = 3, SectionAdmin = 4 };

struct NavigationState {
    std::uint8_t section = SectionDirect;
};

//! The user's servers, the selected one and its live lists, and the forms and windows that
//! administer them. The selected server is kept by id: its record is the entry of `servers`.
struct ServersState {
    std::vector<api::Server> servers;
    std::optional<std::string> selected_server_id;
    std::vector<api::Channel> channels;
    //! Shared with the snapshots block by block: a step that leaves the members alone costs the
    //! window nothing, however large the server.
    SharedList<api::Member> members;
    std::vector<api::Role> roles;
    std::uint32_t my_permissions = 0;
    //! The one error line of the server area.
    std::optional<std::string> server_error;
    //! The line asks for something to be filled in rather than reporting a failure.
    bool server_error_is_prompt = false;

    // The add-server dialog.
    bool add_server_open = false;
    bool invite_qr_shown = false;  // the Invites page shows the invite's QR code
    std::string new_server_name;
    std::string join_code;

    // The invite scanner over the add-server dialog: the latest camera picture (encoded, shared
    // with the snapshots as it is) and the failure that ended the scan.
    bool scan_open = false;
    std::optional<std::string> scan_error;
    std::shared_ptr<const std::vector<std::uint8_t>> scan_frame;

    // The create-channel form.
    bool create_channel_open = false;
    std::string new_channel_name;  // a text channel's already slugified
    bool new_channel_voice = false;
    std::optional<std::string> new_channel_category;
    std::vector<api::Category> channel_categories;

    // The server settings window.
    bool server_settings_open = false;
    std::uint8_t server_settings_tab = 0;
    std::string server_name_input;
    std::string server_description_input;
    std::string custom_slug_input;
    bool confirm_delete_server = false;
    bool server_icon_busy = false;
    bool description_busy = false;
    bool ownership_busy = false;
    bool welcome_channel_busy = false;
    bool invites_paused_busy = false;
    std::optional<api::ServerStats> server_stats;  // of the selected server, once loaded
    //! The server whose deletion runs, and its name for the result.
    std::optional<std::string> deleting_server_id;
    std::string deleting_server_name;

    // Channel administration.
    std::optional<std::string> renaming_channel_id;
    std::string channel_rename_input;
    //! The channel whose deletion waits for confirmation, and the one being deleted.
    std::optional<std::string> confirm_delete_channel_id;
    std::optional<std::string> deleting_channel_id;
    std::optional<std::string> overwrite_channel_id;
    std::optional<std::string> overwrite_role_id;
    //! Role id -> (allow, deny) of the open channel; a role with both empty has no entry.
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>, std::less<>> overwrites;
    //! One overwrite save at a time, so the backend keeps the last click: the roles changed
    //! while one runs are saved after it, each with its mask as it is then.
    bool overwrite_save_running = false;
    std::vector<std::string> overwrite_saves_waiting;

    // Roles.
    std::string new_role_name;
    std::optional<std::string> editing_role_id;
    std::string role_name_input;
    std::optional<std::string> confirm_delete_role_id;
    std::optional<std::string> role_flyout_id;
    //! Permission masks sent for a role and not yet seen in a delivered role list: a second
    //! switch flip builds on the first instead of on the older delivered mask.
    std::map<std::string, std::uint32_t, std::less<>> pending_role_permissions;
    //! Role grants and revocations under way, by `role_toggle_key`: their chips take no clicks.
    std::set<std::string, std::less<>> pending_role_toggles;
};

//! The key of one member's role in `pending_role_toggles`.
inline std::string role_toggle_key(std::string_view user_id, std::string_view role_id) {
    std::string key(user_id);
    key += '\n';
    key += role_id;
    return key;
}

//! The joined voice channel, its room's status line and who is in the voice room shown.
struct VoiceState {
    std::optional<std::string> voice_channel_id;
    std::optional<std::string> voice_status;
    std::vector<api::UserBrief> voice_participants;
    //! The last join the backend refused: its channel shows why on its voice line until the next
    //! try, a join or a leave.
    struct Refusal {
        std::string channel_id;
        std::string text;
        bool operator==(const Refusal&) const = default;
    };
    std::optional<Refusal> join_refused;
};

//! The staff console. Sign-out empties it, all but the report filter.
struct AdminState {
    std::optional<api::AdminStats> admin_stats;
    std::vector<api::AdminUser> admin_users;  // as last delivered, with ban and mute patches
    std::string admin_user_search;            // as typed
    std::vector<api::Report> admin_reports;
    std::string admin_report_filter = "pending";  // a report status; sent with every load
    std::optional<std::string> admin_reports_error;
    std::optional<api::AdminUserInfo> admin_user_detail;  // the open detail
    std::string admin_detail_wanted;  // the user whose detail was asked for last; "" once closed
    //! The staff actions under way ("ban:", "mute:", "role:" and a user id, "report:" and a
    //! report id): a repeat is ignored until the first has answered.
    std::set<std::string> admin_running;
    std::optional<std::string> admin_notice;
    //! The notice the last failed counters load wrote: the next success takes it away.
    std::string admin_stats_notice;
    std::string admin_reason;       // ban / mute reason, as typed
    std::string admin_custom_days;  // as typed
};

//! The receiving end of the running call's command channel, until the call task takes it.
struct CallCommandSlot {
    std::mutex mutex;
    std::optional<runtime::PendingReceiver<api::CallCommand>> receiver;
};

//! A switch shared with the audio threads, which read it live.
using SharedFlag = std::shared_ptr<std::atomic<bool>>;

//! The screen share of the running call: the picker, the user's own share and the peer's
//! stream as far as the state keeps them (its frames and statistics take the side path).
struct ScreenShareState {
    bool share_picker_open = false;
    //! As the last listing gave them; kept while the picker closes, so it opens with them.
    std::vector<api::ShareSource> share_sources;
    //! The session reported that the capture runs; asking for a share does not set it.
    bool screen_sharing = false;
    //! The user's choice of system audio with a share; it outlives calls, and the peer's mute
    //! never changes it (the session applies that mute on its own).
    bool share_system_audio = true;
    //! The sound of the peer's stream is muted here (the peer was asked to stop sending it).
    bool stream_audio_muted = false;
    bool live_stream_enlarged = false;
    bool operator==(const ScreenShareState&) const = default;
};

//! The one-to-one call.
struct CallState {
    std::optional<std::string> call_status;
    std::optional<api::MyCall> my_call;  // as the call subscription last reported it
    //! The call this user placed, shown until its session ends: the backend reports a call to
    //! the callee only.
    std::optional<api::MyCall> placed_call;
    //! The local call session that should run, and its subscription key ("caller-{ms}" or
    //! "callee-{call id}"); both present or both absent.
    std::optional<api::CallRole> active_call;
    std::optional<std::string> call_key;
    //! The ringtone was asked to sound and not to stop since.
    bool ringtone_on = false;
    //! The call the user answered or declined here: it rings no more, whatever is reported of it.
    std::optional<std::string> silenced_call;
    //! The switches the mute controls flip, read live by the microphone and speaker of the
    //! session they were given to. Each call gets new ones, live; a joined room and a sign-out
    //! clear them in place.
    SharedFlag mic_muted = std::make_shared<std::atomic<bool>>(false);
    SharedFlag speaker_muted = std::make_shared<std::atomic<bool>>(false);
    //! The voice room's own switches while a call has its own: the room keeps what the user set
    //! there, and they are the controls' again once the call session ends.
    struct HeldSwitches {
        SharedFlag mic_muted;
        SharedFlag speaker_muted;
    };
    std::optional<HeldSwitches> room_switches;
    //! Commands to the running call session; the slot holds the other end until it starts.
    std::optional<runtime::Sender<api::CallCommand>> call_command_tx;
    std::shared_ptr<CallCommandSlot> call_command_rx = std::make_shared<CallCommandSlot>();
    //! The screen share's side path: the call subscription writes the peer's frames and the
    //! statistics into it, the window reads them on a timer. One for every call.
    std::shared_ptr<api::ShareFeed> share_feed = std::make_shared<api::ShareFeed>();

    //! A new command channel for the next session: the old session sees its commands end.
    void open_call_channel();
    //! The switches a voice room session reads.
    HeldSwitches room_reads() const { return room_switches.value_or(HeldSwitches{mic_muted, speaker_muted}); }

    ScreenShareState share;
};

//! A notice line of the settings windows: its text, and whether it reports an error.
struct Notice {
    std::string text;
    bool error = false;
    bool operator==(const Notice&) const = default;
};

//! The bots page. Sign-out takes only the shown token.
struct BotsState {
    std::vector<api::Bot> my_bots;
    std::string bot_name_input;
    std::string bot_invite_username;
    std::optional<Notice> bots_notice;
    //! The token of the bot just created or renewed, shown once; gone when dismissed, when the
    //! settings window closes and at sign-out.
    std::optional<std::string> new_bot_token;
    //! The number of the last list fetch asked for. Fetches can answer out of order (opening the
    //! window and creating a bot each ask); only the last one's answer is shown.
    std::uint32_t list_asked = 0;
};

//! The user settings window, its profile editor and avatar, and the account-wide notice line.
//! Sign-out closes the window and clears the notice; the editor texts and devices stay.
struct SettingsWindowState {
    bool user_settings_open = false;
    std::uint8_t user_settings_tab = 0;  // 3 is the bots page
    std::string profile_display_name_input;
    std::string profile_status_input;
    std::string profile_bio_input;
    std::string profile_color_input = "#3FB36B";
    std::optional<Notice> settings_notice;
    std::vector<platform::AudioDeviceInfo> input_devices;  // listed while the window is open
    std::vector<platform::AudioDeviceInfo> output_devices;
    bool avatar_busy = false;  // an avatar is being picked or uploaded
    bool profile_saving = false;  // a profile save waits for its answer
    std::optional<Notice> privacy_notice;  // the privacy page's last failed request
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
    //! The group keys held; loaded with the vault after sign-in (keys that arrive before that
    //! are held here and joined to the loaded ones).
    std::optional<crypto::GroupKeyStore> group_keys;
    //! The vault (identity, trust records, group keys) was loaded for the signed-in account.
    bool vault_loaded = false;
    //! Set at sign-in when the account's identity is unlocked.
    std::optional<std::string> own_public_key;
    crypto::VerifiedPeerStore verified_peers;
};

//! The live peer links, each map keyed by the peer's user id (never by a conversation id).
struct PeerLinksState {
    std::map<std::string, peer::PeerLinkHandle, std::less<>> peer_links;
    std::map<std::string, bool, std::less<>> peer_link_up;
    std::map<std::string, std::string, std::less<>> peer_link_status;
    //! Peers whose status is the error that ended their link: kept when the link closes.
    std::set<std::string, std::less<>> peer_link_failed;
    std::map<std::string, std::string, std::less<>> peer_emoji_fingerprint;
    std::map<std::string, std::string, std::less<>> peer_transport;  // "direct" or "relay"
    std::map<std::string, std::string, std::less<>> peer_key_id;     // 16 hex digits, or "unknown"
    std::map<std::string, crypto::PeerStatus, std::less<>> peer_key_state;
    //! Messages exchanged over a link that the stored history does not show yet.
    std::map<std::string, std::vector<api::Message>, std::less<>> live_messages;
    //! Publication outcomes while no link handle is known: none = stored, else the error text.
    std::map<std::string, std::optional<std::string>, std::less<>> pending_publish_results;
    std::uint64_t peer_photo_seq = 0;  // shared by all peers
};

struct LinkState {
    //! A link that came before the backend client: resolved once the client is up.
    std::optional<std::string> pending_link;
    // The join confirmation of a resolved server link.
    bool join_confirm_open = false;
    std::string join_preview_name;
    std::string join_preview_icon_url;
    std::string join_preview_invite_code;
    bool join_preview_invites_paused = false;
};

//! What start-up read of the data folder before the first step: the plain settings files (the
//! window's scale and panel widths are right from the first frame) and the lines for the user
//! about them. The saved sign-in, a protected file, is read by a job.
struct StartFiles {
    crypto::LocalFolder folder;
    crypto::PersistedSettings settings;
    crypto::PanelWidths panels;
    std::vector<std::string> notices;
};

struct AppState {
    ConnectionState connection;
    ToastState toast;
    WindowState window;
    SettingsState settings;
    PanelState panels;
    ActivityState activity;
    LinkState links;
    ImageState images;
    // Account-bound: emptied whole by reset_for_sign_out.
    AuthFormState auth;
    VerifyState verify;
    FriendsState friends;
    ProfileState profile;
    ConversationsState conversations;
    SearchState search;
    CallState calls;
    NavigationState navigation;
    ServersState servers;
    VoiceState voice;
    AdminState admin;
    BotsState bots;
    SettingsWindowState settings_window;
    UserSettingsState user_settings;
    CryptoState crypto;
    PeerLinksState peer;


    //! The state at start from what start-up read of the data folder, and the first effect:
    //! the connect task for `api_url` and the read of the saved sign-in.
    static std::pair<AppState, Effect> create(std::string api_url, StartFiles files = {});

    //! This client's data folder and its disk queue, decided at start-up.
    crypto::LocalFolder local;

    //! The desktop's dialogs and device lists; none in a state without a window.
    platform::DesktopHandle desktop;
    //! The audio devices voice notes are recorded from; none without a device layer.
    platform::AudioHostHandle audio;

    //! A voice note is being recorded (from the record press until its stop or failed start).
    bool voice_note_recording = false;
    //! The recorder slot shared with the voice-note tasks; sign-out swaps in an empty one, so a
    //! recording of one account is stopped and never attached for the next.
    std::shared_ptr<platform::VoiceNoteSlot> voice_note_recorder = std::make_shared<platform::VoiceNoteSlot>();

    //! Shows `text` as the toast for 3 s from now, replacing any earlier one.
    void set_toast(std::string text);
    void set_toast(std::string_view text) { set_toast(std::string(text)); }
    void set_toast(const char* text) { set_toast(std::string(text)); }

    //! Back to the signed-out phase: the session and everything bound to the account go, the
    //! connection, settings, window, panels, activity and a waiting link stay.
    void reset_for_sign_out();

    //! The job that writes the settings as they stand to "settings.json" (after any write asked
    //! for before); a failed write is shown as the toast.
    Effect persist_settings() const;
};

//! The state's settings from the stored record: absent fields take their start values and the
//! UI scale is held within 0.8 … 1.4.
SettingsState settings_from(const crypto::PersistedSettings& stored);

}  // namespace quorvane
