#pragma once
// The copy of the state that the window shows, built on the network thread after a reducer step
// and applied on the UI thread. It shares nothing mutable with the state but the per-user volume
// map (behind its lock) and image bytes, which are never changed once stored. The large lists are
// immutable parts that the next snapshot shares while the state's list is unchanged.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/admin_records.hpp"
#include "records/call_records.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member.hpp"
#include "records/message_records.hpp"
#include "records/people_records.hpp"
#include "records/report_bot_records.hpp"
#include "records/request_records.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "state/app_state.hpp"
#include "ui/images/image_cache.hpp"
#include "ui/rows/message_rows.hpp"
#include "ui/rows/row_builders.hpp"
#include "ui/rows/settings_rows.hpp"
#include "ui/window/main_window.hpp"

namespace quorvane::ui {

enum class MainScreen : std::uint8_t { SignIn = 0, VerifyEmail = 1, Home = 2, Profile = 3, UserSettings = 4, ServerSettings = 5 };

//! The one empty store, so that snapshots without pictures share their store.
const std::shared_ptr<const ImageStore>& empty_image_store();

//! One list of the state as snapshots hold it: immutable and shared. The next snapshot holds the
//! same part while the state's list is unchanged; `revision` counts the changes of its area, so
//! the UI thread rebuilds a model only from a part it has not shown yet.
template <class T>
struct Part {
    using Items = std::shared_ptr<const std::vector<T>>;
    Items items = empty_items();
    std::uint64_t revision = 0;

    const std::vector<T>& operator*() const { return *items; }
    const std::vector<T>* operator->() const { return items.get(); }
    //! The same object at the same revision; compares no rows.
    bool operator==(const Part&) const = default;

    static const Items& empty_items() {
        static const Items empty = std::make_shared<const std::vector<T>>();
        return empty;
    }
};

//! `previous` again while it holds what `now` holds, else a copy of `now` at the next revision.
template <class T>
Part<T> share_part(const std::vector<T>& now, const Part<T>& previous) {
    if (*previous == now) return previous;
    return {now.empty() ? Part<T>::empty_items() : std::make_shared<const std::vector<T>>(now), previous.revision + 1};
}

//! A list the state already holds as shared blocks: its block is the part, and an unchanged list
//! is told by the block alone, without reading its rows.
template <class T>
Part<T> share_part(const SharedList<T>& now, const Part<T>& previous) {
    if (now.block() == previous.items || (now.empty() && previous->empty())) return previous;
    return {now.empty() ? Part<T>::empty_items() : now.block(), previous.revision + 1};
}

//! The window's large lists, one part per state area, shared by the home screen and the server
//! settings. Snapshots that differ in these alone may be merged (`merge_into`).
struct ListParts {
    Part<api::Server> servers;
    Part<api::Channel> channels;
    Part<api::Member> members;
    MemberTimes member_times;  // the members' last-seen times, beside `members` (the state's as they are)
    Part<api::Role> roles;
    Part<api::Friend> friends;
    Part<api::AdminUser> admin_users;
    Part<api::Conversation> conversations;
    bool operator==(const ListParts&) const = default;
};

// Each block compares whole, so that two snapshots can be told apart by everything but their parts.
struct HomeSnapshot {
    api::OwnUser own_user;
    std::string peer_avatar_key;
    std::optional<api::Server> selected_server;
    std::vector<api::Category> categories;
    std::uint32_t my_permissions = 0;
    bool add_server_open = false;
    std::optional<std::string> server_error;
    bool create_channel_open = false, create_channel_voice = false;
    std::optional<std::string> create_channel_category;
    std::string friends_filter;
    std::uint8_t friends_tab = 0;
    std::vector<api::IncomingFriendRequest> incoming_requests;
    std::vector<api::OutgoingFriendRequest> outgoing_requests;
    std::vector<api::FriendSuggestion> friend_suggestions;
    std::vector<api::PeopleSearchResult> people_search_results;
    std::vector<api::UserBrief> blocked_users;
    SocialStats social_stats;
    std::optional<std::string> friend_request_status, block_confirm_user;
    bool friend_request_pending = false;
    std::set<std::string, std::less<>> group_pick;
    bool group_create_open = false;
    std::optional<std::string> group_create_error;
    std::optional<std::string> selected_conversation_id, selected_conversation_kind, dm_peer_id, conversation_title;
    MessageList messages = empty_message_list();  // the previous snapshot's list while unchanged
    std::map<std::string, std::vector<api::Message>, std::less<>> live_messages;
    std::map<std::string, status::OutboxMark, std::less<>> outbox_marks;  // by outbox entry id
    std::vector<api::Message> pinned_messages;
    std::vector<std::string> typing_users;
    std::optional<std::string> chat_error, message_menu_id, editing_message_id;
    bool messages_loading = false;
    bool page_failed = false;  // the first page did not come: the line offers Retry
    bool older_messages_loading = false;  // an older page is on its way
    bool history_start = false;  // the list holds the conversation's first message
    std::optional<std::string> reply_line;  // the reply banner's text while a reply is set
    //! The picked image waiting in the composer, shared with the previous snapshot while unchanged.
    std::shared_ptr<const std::vector<std::uint8_t>> composer_image_bytes;
    bool composer_voice_note = false;  // what waits is a recorded voice note, not a picture
    std::vector<std::string> composer_suggestions;
    std::set<std::string, std::less<>> failed_images;
    std::vector<api::UserBrief> voice_participants;
    std::optional<std::string> joined_voice_id, voice_status;
    std::shared_ptr<api::VoiceGains> user_volumes;
    std::optional<api::MyCall> call;
    std::string call_band;  // status::call_band
    ScreenShareState share;
    //! The call's side path of the share (frames, statistics), read by the window on a timer.
    std::shared_ptr<api::ShareFeed> share_feed;
    std::vector<api::Report> reports;
    std::string admin_user_search;
    std::string admin_report_status = "pending";
    std::optional<api::AdminStats> admin_stats;
    std::optional<api::AdminUserInfo> admin_user_detail;
    std::optional<std::string> admin_action_status, admin_reports_error;
    std::map<std::string, std::int64_t, std::less<>> disappear_seconds;
    KeyStates peer_key_state;
    //! The realtime socket closed and has not opened again: no presence notice can come meanwhile.
    bool server_link_down = false;
    //! When it went (ms since the epoch): presence is judged as of then while it is down.
    std::int64_t server_link_lost_at = 0;
    std::map<std::string, bool, std::less<>> peer_link_ready;
    std::map<std::string, std::string, std::less<>> peer_safety_number, peer_link_detail_a, peer_link_detail_b;
    //! The open direct conversation's link as the header's pill and the composer's warning say it.
    std::string link_pill, link_warning;
    //! The safety code the user compares with a peer, and whose ("Verify" asked); empty when none.
    std::string comparing_code_peer, comparing_code;
    float members_panel_pos = 220.0f;
    float sidebar_width = 260.0f;
    bool pad_messages = true;
    bool chat_store_on = true, chat_store_allowed = true;
    bool chat_clearing = false, chat_wipe_prompt = false, pinned_open = false;
    bool mic_muted = false, deafened = false;
    bool voice_note_recording = false;
    std::uint8_t section = 0;
    bool operator==(const HomeSnapshot&) const = default;
};

struct ProfileSnapshot {
    std::optional<api::UserProfile> profile;
    std::optional<std::string> error;
    bool loading = false;
    std::string own_user_id;
    std::vector<api::UserBrief> blocked_users;
    std::optional<std::string> block_confirm_user;
    bool friend_request_pending = false;
    //! The selected server's name, and the profile user's member record in it when there is one.
    std::optional<std::string> selected_server_name;
    std::optional<api::Member> member;
    bool operator==(const ProfileSnapshot&) const = default;
};

struct AccountSnapshot {
    api::OwnUser own_user;
    std::uint8_t user_settings_tab = 0;
    std::string profile_edit_color;  // the editor's colour text, not the saved one
    bool avatar_busy = false;
    std::optional<Notice> profile_save_status;
    bool profile_saving = false;
    std::optional<Notice> privacy_status;
    bool update_busy = false;  // a check or an install check runs
    std::optional<std::string> bot_token;
    std::optional<Notice> bot_status;
    std::optional<std::string> ping_status;
    std::optional<std::string> update_status;
    bool update_ready = false;  // a downloaded update waits for the restart
    std::vector<platform::AudioDeviceInfo> input_devices, output_devices;
    std::optional<std::string> input_device, output_device;
    std::optional<Notice> password_status;
    std::vector<api::Bot> bots;
    std::string current_activity;
    float noise_gate = 0.0f;
    float ui_scale = 1.0f;
    bool pad_messages = true;
    bool share_activity = true;
    std::string vault_dir;
    bool operator==(const AccountSnapshot&) const = default;
};

struct ServerSettingsSnapshot {
    api::Server server;
    bool open = false;  // the window is up: only then are its member rows built
    std::uint32_t my_permissions = 0;
    bool own_is_staff = false;
    // The window's own forms and editors, as the servers area keeps them.
    std::uint8_t tab = 0;
    bool icon_busy = false;
    std::optional<std::string> server_error;
    bool new_channel_voice = false;
    bool delete_confirm = false;
    bool show_invite_qr = false;
    std::optional<std::string> renaming_channel_id;
    std::optional<std::string> overwrite_channel_id;
    std::optional<std::string> overwrite_role_id;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>, std::less<>> overwrites;
    std::optional<std::string> editing_role_id;
    std::optional<std::string> role_delete_confirm_id;
    std::optional<std::string> role_list_member_id;
    bool status_is_prompt = false;
    std::optional<std::string> confirm_delete_channel_id;
    std::optional<std::string> deleting_channel_id;
    bool deleting_server = false;
    bool invites_paused_busy = false;
    bool ownership_busy = false;
    std::set<std::string, std::less<>> pending_role_toggles;
    bool operator==(const ServerSettingsSnapshot&) const = default;
};

struct UiSnapshot {
    std::uint8_t app_screen = 0;
    std::uint8_t auth_mode = 0;
    std::string auth_error, auth_username_error, auth_password_error, auth_email_error;
    bool auth_reset_code_sent = false, auth_busy = false, auth_retry = false;
    std::string verify_error;
    bool verify_email_sent = false, verify_busy = false;
    std::string connection_status;
    bool connection_lost = false;
    std::string version_line;
    std::optional<std::string> toast;
    bool tray_available = false;
    std::optional<std::string> image_viewer_key;
    // The message search dialog: the display text of each hit, in order.
    bool message_search_open = false;
    std::vector<std::string> message_search_results;
    // The invite scanner: open, its failure text, and the latest camera picture (the state's
    // own block, shared).
    bool scan_open = false;
    std::string scan_error;
    std::shared_ptr<const std::vector<std::uint8_t>> scan_frame;
    // The join confirmation of a server link.
    bool join_server_open = false;
    std::string join_server_name, join_server_icon_key;
    bool join_server_invites_paused = false;
    std::uint32_t chat_scroll_request = 0;
    std::shared_ptr<const ImageStore> image_store = empty_image_store();
    //! The two-way texts the state holds (absent: not written by this snapshot), with their marks.
    TwoWayTexts two_way;
    TwoWayMarks two_way_marks{};
    std::optional<HomeSnapshot> home;
    std::optional<ProfileSnapshot> profile;
    std::optional<AccountSnapshot> account;
    std::optional<ServerSettingsSnapshot> server_settings;
    ListParts lists;
    //! The time of the step it shows (`AppState::now`): ages, day lines and presence are judged at it.
    std::int64_t now_ms = 0;
    bool has_unread = false;
    bool operator==(const UiSnapshot&) const = default;
};

std::uint8_t app_screen_of(const AppState& state);
//! A mention anywhere, or an unread direct conversation; a group counts only through mentions.
bool has_unread(const std::vector<api::Conversation>& conversations);
//! The two-way texts of the state, by their field; the texts the state does not hold stay absent.
TwoWayTexts two_way_texts(const AppState& state);
//! The open conversation's messages as shared records: each one that equals the record at its
//! place in `previous` is that record again, the others are copied side by side into one block
//! that they share as their owner; `previous` itself while every record is the same.
MessageList share_messages(const std::vector<api::Message>& messages, const MessageList& previous);

//! The composer's image as shared bytes: `previous` again while the bytes are the same.
std::shared_ptr<const std::vector<std::uint8_t>> share_composer_image(
    const AppState& state, const std::shared_ptr<const std::vector<std::uint8_t>>& previous);

//! What a snapshot may take over from the last one instead of copying it again.
struct SharedFromLast {
    MessageList messages = empty_message_list();
    std::shared_ptr<const std::vector<std::uint8_t>> composer_image;
    std::shared_ptr<const ImageStore> image_store;
    ListParts lists;
};

//! What the snapshot after `snapshot` may take over from it.
SharedFromLast shared_from(const UiSnapshot& snapshot);

//! The state's large lists as parts: each one that holds what the state's list holds is the part
//! of `last` again, the others are copied at their next revision.
ListParts share_lists(const AppState& state, const ListParts& last);

//! Whether `newer` differs from `waiting` in its list parts alone. If so `waiting` takes over
//! `newer`'s parts and equals it: the window misses nothing by writing it in place of both.
bool merge_into(UiSnapshot& waiting, const UiSnapshot& newer);

//! The state's downloaded images as a store: `previous` again while it holds the same buffers.
std::shared_ptr<const ImageStore> share_image_store(const AppState& state, const std::shared_ptr<const ImageStore>& previous);

//! Everything but the scroll request and the two-way marks, which the publisher adds. The messages,
//! the composer's image and the list parts reuse those of the last snapshot where unchanged.
UiSnapshot build_ui_snapshot(const AppState& state, const SharedFromLast& last = {});

}  // namespace quorvane::ui
