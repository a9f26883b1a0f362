/*
 * Turns the application state into the one value the window draws from, without changing the
 * state. build_ui_snapshot fills the general parts first, then home, profile and account for a
 * signed-in user, then the settings of a selected server. Messages, lists, images and the
 * composer's attachment are compared with what the last snapshot held, passed in as
 * SharedFromLast, so unchanged content can be shared instead of copied. The publisher takes
 * shared_from out of each snapshot before moving it on, and merge_into can fold a newer snapshot
 * into one still waiting.
 */
#include "ui/bridge/snapshot.hpp"

#include <algorithm>
#include <utility>

#include "crypto/stores/trust_store.hpp"
#include "state/rules/auth_form.hpp"
#include "state/panel_lines.hpp"
#include "state/request_lines.hpp"
#include "state/server_area_lines.hpp"
#include "state/status_lines.hpp"
#include "state/toast_lines.hpp"
#include "state/window_lines.hpp"
#include "util/program_version.hpp"

namespace quorvane::ui {

namespace {

std::string or_empty(const std::optional<std::string>& s) { return s.value_or(std::string()); }

// Points into the state's session, so the result is good only while the state stays as it is. Null
// means signed out; the home, profile and account parts are built only when it is not null.
const api::OwnUser* own_user(const AppState& s) {
    return s.connection.session ? static_cast<const api::OwnUser*>(&*s.connection.session) : nullptr;
}

//! The selected server's entry of the server list, or null.
const api::Server* selected_server(const AppState& s) {
    // An id that is set but not in the list gives null just like no selection, so callers have a
    // single case to test. The result points into the state's list.
    if (!s.servers.selected_server_id) return nullptr;
    const auto it = std::ranges::find(s.servers.servers, *s.servers.selected_server_id, &api::Server::server_id);
    return it == s.servers.servers.end() ? nullptr : &*it;
}

// The order of the tests is the priority of the screens: an unverified address hides everything
// but the verification, an open profile covers the user settings, and those cover the server
// settings. The server settings also need a server that is still in the list; without one their
// open flag falls through to Home.
MainScreen screen_of(const AppState& s, const api::Server* server) {
    const api::OwnUser* me = own_user(s);
    if (me == nullptr) return MainScreen::SignIn;
    if (!me->email_verified) return MainScreen::VerifyEmail;
    const auto& profile = s.profile;
    // A request counts as much as its answer, so the profile screen opens while the card is still
    // on its way and stays when the answer is an error.
    if (profile.profile_card || profile.profile_error || profile.profile_requested) return MainScreen::Profile;
    if (s.settings_window.user_settings_open) return MainScreen::UserSettings;
    if (s.servers.server_settings_open && server != nullptr) return MainScreen::ServerSettings;
    return MainScreen::Home;
}

//! The trust of each peer's key as the window names it; an undecided key has no entry.
KeyStates key_states_of(const std::map<std::string, crypto::PeerStatus, std::less<>>& states) {
    KeyStates out;
    for (const auto& [peer, status] : states) {
        if (status.trust == crypto::PeerTrust::Verified) out.emplace(peer, "verified");
        if (status.trust == crypto::PeerTrust::Changed) out.emplace(peer, "changed");
    }
    return out;
}

//! The live links as the conversation header shows them: up or not, the status line, the
//! emoji code both ends compare, and the two details of the secure-channel line (the way the
//! link runs, then the peer's key id).
void copy_peer_links(const PeerLinksState& p, HomeSnapshot& h) {
    h.peer_link_ready = p.peer_link_up;
    h.peer_safety_number = p.peer_emoji_fingerprint;
    h.peer_link_detail_a = p.peer_transport;
    h.peer_link_detail_b = p.peer_key_id;
    h.peer_key_state = key_states_of(p.peer_key_state);
    h.live_messages = p.live_messages;
    // With no comparison under way both fields keep what a new HomeSnapshot starts with, so
    // nothing is cleared here.
    if (p.comparing_code) {
        h.comparing_code_peer = p.comparing_code->peer_user_id;
        h.comparing_code = p.comparing_code->code;
    }
}

//! The open conversation's title: a channel's current name, else the conversation list's title
//! (which a backend may keep from a channel's creation).
std::optional<std::string> conversation_title(const AppState& s) {
    const auto& id = s.conversations.selected_conversation_id;
    if (!id) return std::nullopt;
    const auto& channels = s.servers.channels;
    if (const auto c = std::ranges::find(channels, *id, &api::Channel::conversation_id); c != channels.end()) {
        return c->name;
    }
    const auto& list = s.conversations.conversations;
    if (const auto c = std::ranges::find(list, *id, &api::Conversation::conversation_id); c != list.end()) {
        return c->title;
    }
    return std::nullopt;
}

// Only friends are looked up: a peer who is not in the friends list gives an empty key, the same
// as no peer at all.
std::string peer_avatar_key(const AppState& s) {
    const auto& peer = s.conversations.selected_peer_user_id;
    if (!peer) return {};
    const auto& friends = s.friends.friends;
    const auto f = std::ranges::find(friends, *peer, &api::Friend::user_id);
    return f == friends.end() ? std::string() : f->avatar_image_url;
}

// The search results with each person's relation as the live lists tell it: the answer is as old
// as the search, while a request sent or accepted since reaches the lists, so a row never offers
// "Add" to someone already asked or befriended.
std::vector<api::PeopleSearchResult> live_search_results(const FriendsState& f) {
    // Works on a copy, so the search answer in the state stays as it came. The lists are asked in
    // the order friends, outgoing, incoming, and the first hit decides: someone found both among
    // the friends and in an incoming request is shown as a friend, with no request id. A person in
    // none of the lists keeps the relation the search gave.
    std::vector<api::PeopleSearchResult> results = f.people_results;
    for (auto& r : results) {
        if (std::ranges::find(f.friends, r.user_id, &api::Friend::user_id) != f.friends.end()) {
            r.relation = "friends";
            r.incoming_request_id.clear();
        } else if (std::ranges::find(f.outgoing_requests, r.user_id, &api::OutgoingFriendRequest::to_user_id) !=
                   f.outgoing_requests.end()) {
            r.relation = "outgoing";
            r.incoming_request_id.clear();
        } else if (const auto in = std::ranges::find(f.incoming_requests, r.user_id, &api::IncomingFriendRequest::from_user_id);
                   in != f.incoming_requests.end()) {
            r.relation = "incoming";
            r.incoming_request_id = in->request_id;
        }
    }
    return results;
}

void copy_friends(const AppState& s, HomeSnapshot& h) {
    h.friends_filter = s.friends.friends_filter;
    h.incoming_requests = s.friends.incoming_requests;
    h.outgoing_requests = s.friends.outgoing_requests;
    // Has to be filled before the suggestions below, which are compared with these results to
    // leave out people already found.
    h.people_search_results = live_search_results(s.friends);
    // The window shows the first few, none that the search found already: a backend that
    // suggests a large server's every member would otherwise have each snapshot copy (and
    // compare) thousands of them.
    for (const auto& sug : s.friends.suggestions) {
        // The limit counts the suggestions taken, not those looked at. If it were 3 and the second
        // suggestion were among the search results, the first, third and fourth would be taken.
        if (h.friend_suggestions.size() == max_suggestions) break;
        if (std::ranges::find(h.people_search_results, sug.user_id, &api::PeopleSearchResult::user_id) ==
            h.people_search_results.end())
            h.friend_suggestions.push_back(sug);
    }
    h.blocked_users = s.friends.blocked_users;
    h.social_stats = s.friends.social_stats;
    h.friends_tab = s.friends.friends_tab;
    h.friend_request_status = status::friends_text(s);
    h.block_confirm_user = s.friends.block_confirm_user;
    h.friend_request_pending = s.friends.friend_request_sending;
    h.group_pick.insert(s.conversations.group_members.begin(), s.conversations.group_members.end());
    h.group_create_open = s.conversations.group_create_open;
    h.group_create_error = status::group_error_text(s);
}

void copy_servers(const AppState& s, const api::Server* server, HomeSnapshot& h) {
    // Without a selected server this field is left alone while the rest is still copied: the
    // dialog for adding a server and the error line do not depend on a selection.
    if (server != nullptr) h.selected_server = *server;
    h.my_permissions = s.servers.my_permissions;
    h.add_server_open = s.servers.add_server_open;
    h.server_error = status::server_area_text(s);
    h.create_channel_open = s.servers.create_channel_open;
    h.create_channel_voice = s.servers.new_channel_voice;
    h.create_channel_category = s.servers.new_channel_category;
    h.categories = s.servers.channel_categories;
}

// Two fields lean on `last`: the message list and the composer's attachment come back as the very
// pointers the last snapshot held when their content is equal.
void copy_conversation(const AppState& s, const SharedFromLast& last, HomeSnapshot& h) {
    h.selected_conversation_id = s.conversations.selected_conversation_id;
    h.selected_conversation_kind = s.conversations.selected_conversation_kind;
    h.dm_peer_id = s.conversations.selected_peer_user_id;
    h.conversation_title = conversation_title(s);
    const auto& c = s.conversations;
    h.messages = share_messages(c.messages, last.messages);
    h.pinned_messages = c.pinned_messages;
    h.typing_users = c.typing_users;
    h.chat_error = status::chat_text(s);
    h.outbox_marks = status::outbox_marks(s);
    h.link_pill = status::link_pill(s);
    h.link_warning = status::link_warning(s);
    // A failed page ends the loading display even if the loading flag is still set, so these two
    // fields are never both true in one snapshot.
    h.messages_loading = c.messages_loading && !c.page_failed;
    h.page_failed = c.page_failed;
    h.older_messages_loading = c.older_loading;
    h.history_start = history_start_shown(c);
    h.voice_note_recording = s.voice_note_recording;
    h.message_menu_id = c.report_target;
    h.editing_message_id = c.editing_message_id;
    if (const auto& r = c.reply_target) h.reply_line = "↩  Replying to " + r->author + ": " + r->text;
    h.composer_image_bytes = share_composer_image(s, last.composer_image);
    // A voice note is an attachment like a picture, and only its mime type tells them apart.
    // composer_image_bytes is filled for it too, so the bytes alone do not mean there is a picture
    // to show.
    h.composer_voice_note = c.composer_attachment && c.composer_attachment->mime == voice_note_mime;
    h.composer_suggestions = c.mention_suggestions;
    h.chat_store_on = c.conversation_store;
    h.chat_store_allowed = c.conversation_allows_storage;
    h.chat_clearing = c.clearing_chat;
    h.chat_wipe_prompt = c.clear_chat_confirm;
    h.pinned_open = c.conversation_overlay_open;
    h.failed_images.insert(s.images.failed_image_urls.begin(), s.images.failed_image_urls.end());
    for (const auto& [id, ttl] : s.settings.chat_ttl_seconds) h.disappear_seconds.emplace(id, ttl);
    h.pad_messages = s.settings.e2ee_pad_messages;
}

void copy_voice_and_call(const AppState& s, HomeSnapshot& h) {
    h.voice_participants = s.voice.voice_participants;
    h.joined_voice_id = s.voice.voice_channel_id;
    h.voice_status = status::room_line_text(s);
    h.user_volumes = s.settings.voice_gains;
    // The backend reports a call to its callee; the caller's card shows the call it placed.
    h.call = s.calls.my_call ? s.calls.my_call : s.calls.placed_call;
    h.call_band = status::call_band(s);
    h.share = s.calls.share;
    h.share_feed = s.calls.share_feed;
    // Both mutes are held through pointers and read at this moment, so the snapshot carries plain
    // values that no longer follow the state. The pointers are followed without a test and have to
    // be set in every state a snapshot is built from.
    h.mic_muted = s.calls.mic_muted->load();
    h.deafened = s.calls.speaker_muted->load();
}

void copy_admin(const AppState& s, HomeSnapshot& h) {
    // Copied for every signed-in user, staff or not. The list of users is not among these fields:
    // it goes with the other long lists through share_lists.
    const auto& a = s.admin;
    h.reports = a.admin_reports;
    h.admin_user_search = a.admin_user_search;
    h.admin_report_status = a.admin_report_filter;
    h.admin_stats = a.admin_stats;
    h.admin_user_detail = a.admin_user_detail;
    if (a.admin_notice) h.admin_action_status = status::admin_notice_text(*a.admin_notice);
    if (a.admin_reports_error) h.admin_reports_error = status::reports_text(*a.admin_reports_error);
}

// Starts from a new HomeSnapshot, and the copy functions rely on that: they leave fields alone
// when the state has nothing for them, and add to sets and lists without clearing them first. None
// of them reads what another has written, so their order is free.
HomeSnapshot home_of(const AppState& s, const api::OwnUser& me, const api::Server* server, const SharedFromLast& last) {
    HomeSnapshot h;
    h.own_user = me;
    h.peer_avatar_key = peer_avatar_key(s);
    h.section = s.navigation.section;
    h.members_panel_pos = s.panels.members_panel_pos;
    h.sidebar_width = s.panels.sidebar_width;
    copy_friends(s, h);
    h.server_link_down = s.connection.link_lost;
    h.server_link_lost_at = s.connection.link_lost_at_ms;
    copy_servers(s, server, h);
    copy_conversation(s, last, h);
    copy_voice_and_call(s, h);
    copy_admin(s, h);
    copy_peer_links(s.peer, h);
    return h;
}

AccountSnapshot account_of(const AppState& s, const api::OwnUser& me) {
    AccountSnapshot a;
    a.own_user = me;
    const auto& w = s.settings_window;
    a.user_settings_tab = w.user_settings_tab;
    a.profile_edit_color = w.profile_color_input;
    a.avatar_busy = w.avatar_busy;
    a.profile_save_status = status::shown(w.settings_notice);
    a.profile_saving = w.profile_saving;
    a.privacy_status = status::shown(w.privacy_notice);
    // Checking and installing share one flag, so either of them alone makes the update busy.
    a.update_busy = s.window.update_checking || s.window.update_installing;
    a.input_devices = w.input_devices;
    a.output_devices = w.output_devices;
    a.bots = s.bots.my_bots;
    a.bot_token = s.bots.new_bot_token;
    a.bot_status = status::shown(s.bots.bots_notice);
    a.ping_status = s.window.ping_status;
    a.update_status = status::update_text(s);
    a.update_ready = s.window.pending_update.has_value();
    a.input_device = s.settings.input_device;
    a.output_device = s.settings.output_device;
    a.password_status = status::shown(s.user_settings.password_notice);
    a.current_activity = s.activity.name;
    a.noise_gate = s.settings.noise_gate->load();
    a.ui_scale = s.settings.ui_scale;
    a.pad_messages = s.settings.e2ee_pad_messages;
    a.share_activity = s.settings.share_activity;
    a.vault_dir = crypto::vault_dir_text(s.local.data_dir, me.user_id);
    return a;
}

// The relation of another user's card as the live lists tell it: the record is as old as the
// card, while a request sent, accepted or a favourite marked from the card (or elsewhere) reaches
// the lists at once. Only what the lists show overrides the record.
void follow_live_relation(api::UserProfile& p, const FriendsState& f, const std::string& own_user_id) {
    // The user's own card stays as the record has it. Either sign is enough: the same id, or a
    // record that says "self" itself.
    if (p.user_id == own_user_id || p.relation == "self") return;
    // Friendship is looked for first and ends the search, so a request still listed beside it
    // cannot turn the card back into a pending one. The old request id goes too, as a friend's
    // card has no request to act on.
    if (const auto it = std::ranges::find(f.friends, p.user_id, &api::Friend::user_id); it != f.friends.end()) {
        p.is_friend = true;
        p.favorite = it->favorite;
        p.relation = "friends";
        p.request_id.clear();
        return;
    }
    const auto out = std::ranges::find(f.outgoing_requests, p.user_id, &api::OutgoingFriendRequest::to_user_id);
    if (out != f.outgoing_requests.end()) {
        p.relation = "outgoing";
        // Unlike a search row, whose request id is cleared in this case, the card carries the id
        // of an outgoing request as well.
        p.request_id = out->request_id;
        return;
    }
    const auto in = std::ranges::find(f.incoming_requests, p.user_id, &api::IncomingFriendRequest::from_user_id);
    if (in != f.incoming_requests.end()) {
        p.relation = "incoming";
        p.request_id = in->request_id;
    }
}

// The backend tells a stranger's names only through a friendship or a request: a card opened
// from the member list takes what the server's member record says instead of showing no name.
void fill_from_member(api::UserProfile& p, const api::Member& m) {
    // Only empty fields are filled, each by itself: a record with a username but no display name
    // keeps the first and takes the second from the member record.
    if (p.display_name.empty()) p.display_name = m.display_name;
    if (p.username.empty()) p.username = m.username;
    if (p.avatar_color.empty()) p.avatar_color = m.avatar_color;
    if (p.avatar_image_url.empty()) p.avatar_image_url = m.avatar_image_url;
}

// The corrections below are made on the copy of the card in `p`, never on the one in the state, so
// they are worked out anew for each snapshot and follow the lists. `loading` holds only between
// the request and its answer: a card or an error ends it even while the request is still noted.
ProfileSnapshot profile_of(const AppState& s, const api::OwnUser& me, const api::Server* server) {
    ProfileSnapshot p{.profile = s.profile.profile_card, .error = status::profile_error_text(s),
                      .loading = s.profile.profile_requested.has_value() && !s.profile.profile_card && !s.profile.profile_error,
                      .own_user_id = me.user_id,
                      .blocked_users = s.friends.blocked_users, .block_confirm_user = s.friends.block_confirm_user,
                      .friend_request_pending = s.friends.friend_request_sending};
    if (server != nullptr) p.selected_server_name = server->name;
    if (p.profile) {
        follow_live_relation(*p.profile, s.friends, me.user_id);
        const auto& members = s.servers.members;
        const auto m = std::ranges::find(members, p.profile->user_id, &api::Member::user_id);
        if (m != members.end()) {
            // The member record goes along unchanged, while the card takes from it only what it
            // lacks. A user who is not among the members has no such record, and the card then
            // shows just its own values.
            p.member = *m;
            fill_from_member(*p.profile, *m);
        }
    }
    return p;
}

ServerSettingsSnapshot server_settings_of(const AppState& s, const api::Server& server, const api::OwnUser* me) {
    // This part exists whenever a server is selected, so `open`, not its presence, says whether
    // the page shows. `me` may be null and then counts as not staff. `deleting_server` compares
    // ids, so the deletion of another server does not mark this one.
    return {.server = server, .open = s.servers.server_settings_open, .my_permissions = s.servers.my_permissions,
            .own_is_staff = me != nullptr && me->is_staff,
            .tab = s.servers.server_settings_tab,
            .icon_busy = s.servers.server_icon_busy,
            .server_error = status::server_area_text(s),
            .new_channel_voice = s.servers.new_channel_voice,
            .delete_confirm = s.servers.confirm_delete_server,
            .show_invite_qr = s.servers.invite_qr_shown,
            .renaming_channel_id = s.servers.renaming_channel_id,
            .overwrite_channel_id = s.servers.overwrite_channel_id,
            .overwrite_role_id = s.servers.overwrite_role_id,
            .overwrites = s.servers.overwrites,
            .editing_role_id = s.servers.editing_role_id,
            .role_delete_confirm_id = s.servers.confirm_delete_role_id,
            .role_list_member_id = s.servers.role_flyout_id,
            .status_is_prompt = s.servers.server_line && is_prompt(s.servers.server_line->cause),
            .confirm_delete_channel_id = s.servers.confirm_delete_channel_id,
            .deleting_channel_id = s.servers.deleting_channel_id,
            .deleting_server = s.servers.deleting_server_id == server.server_id,
            .invites_paused_busy = s.servers.invites_paused_busy,
            .ownership_busy = s.servers.ownership_busy,
            .pending_role_toggles = s.servers.pending_role_toggles};
}

}  // namespace

// One empty store, made on the first call and shared from then on, so snapshots without images
// hold the same pointer instead of a new store each.
const std::shared_ptr<const ImageStore>& empty_image_store() {
    static const auto empty = std::make_shared<const ImageStore>();
    return empty;
}

// Gives the same number as `app_screen` in a full snapshot, since both go through screen_of, but
// without building one.
std::uint8_t app_screen_of(const AppState& s) { return static_cast<std::uint8_t>(screen_of(s, selected_server(s))); }

bool has_unread(const std::vector<api::Conversation>& conversations) {
    return std::ranges::any_of(conversations, [](const api::Conversation& c) {
        // A mention counts in any conversation, while merely unread messages count only in a
        // direct one. A conversation of another kind with unread messages and a mention_count of 0
        // gives false; with one mention it gives true.
        return c.mention_count != 0 || (c.unread && c.kind == "direct");
    });
}

// One slot for each two-way text, at the position of its TwoWay value. A slot that is not put
// stays without a value, which is not the same as an empty text: the publisher does not look for
// changes in a slot without a value.
TwoWayTexts two_way_texts(const AppState& s) {
    TwoWayTexts t;
    const auto put = [&](TwoWay f, const std::string& v) { t[static_cast<std::size_t>(f)] = v; };
    put(TwoWay::auth_username, s.auth.auth_username);
    put(TwoWay::auth_password, s.auth.auth_password);
    put(TwoWay::auth_display_name, s.auth.auth_display_name);
    put(TwoWay::auth_email, s.auth.auth_email);
    put(TwoWay::auth_confirm_password, s.auth.auth_password_confirm);
    put(TwoWay::auth_code, s.auth.auth_reset_code);
    put(TwoWay::verify_email, s.verify.verify_email);
    put(TwoWay::verify_code, s.verify.verify_code);
    put(TwoWay::message_search_query, s.search.message_search_query);
    // Signed out, these slots have no value. At the first step after signing in the publisher
    // knows no earlier text for them, so a slot no edit touched counts as changed by the state
    // only when its text is not empty.
    if (s.connection.session) {
        put(TwoWay::password_current_text, s.user_settings.current_password_input);
        put(TwoWay::password_new_text, s.user_settings.new_password_input);
        put(TwoWay::settings_confirm_password_input, s.user_settings.confirm_password_input);
        put(TwoWay::friends_filter, s.friends.friends_filter);
        put(TwoWay::people_search_query, s.friends.people_search);
        put(TwoWay::friend_request_note, s.friends.friend_request_note);
        put(TwoWay::add_server_name, s.servers.new_server_name);
        put(TwoWay::add_server_join_code, s.servers.join_code);
        put(TwoWay::server_settings_name_input, s.servers.server_name_input);
        put(TwoWay::server_settings_slug_input, s.servers.custom_slug_input);
        // One name behind both new-channel boxes (the dialog and the settings page).
        put(TwoWay::create_channel_name, s.servers.new_channel_name);
        put(TwoWay::server_settings_new_channel_name, s.servers.new_channel_name);
        put(TwoWay::channel_rename_text, s.servers.channel_rename_input);
        put(TwoWay::new_role_name, s.servers.new_role_name);
        put(TwoWay::role_name_input, s.servers.role_name_input);
        put(TwoWay::profile_edit_display_name, s.settings_window.profile_display_name_input);
        put(TwoWay::profile_edit_status_message, s.settings_window.profile_status_input);
        put(TwoWay::profile_edit_bio, s.settings_window.profile_bio_input);
        put(TwoWay::bot_name, s.bots.bot_name_input);
        put(TwoWay::bot_invite_username, s.bots.bot_invite_username);
        put(TwoWay::group_name, s.conversations.group_name_input);
        put(TwoWay::composer_text, s.conversations.composer_text);
        put(TwoWay::admin_user_search, s.admin.admin_user_search);
        put(TwoWay::admin_reason_text, s.admin.admin_reason);
        put(TwoWay::admin_custom_days_text, s.admin.admin_custom_days);
    }
    return t;
}

std::shared_ptr<const std::vector<std::uint8_t>> share_composer_image(
    const AppState& s, const std::shared_ptr<const std::vector<std::uint8_t>>& previous) {
    const auto& attachment = s.conversations.composer_attachment;
    if (!attachment) return nullptr;
    // The bytes decide, so attaching the same file again keeps the old pointer. A new copy is made
    // only when the content differs.
    if (previous && *previous == attachment->bytes) return previous;
    return std::make_shared<const std::vector<std::uint8_t>>(attachment->bytes);
}

std::shared_ptr<const ImageStore> share_image_store(const AppState& s, const std::shared_ptr<const ImageStore>& previous) {
    const auto& cache = s.images.image_cache;
    if (cache.empty()) return empty_image_store();
    const auto same = [&](const ImageStore::value_type& e) {
        const auto it = cache.find(e.first);
        return it != cache.end() && it->second == e.second;
    };
    // The sizes have to agree as well, because the entries are checked from the previous store's
    // side only. With a previous store of {a} and a cache of {a, b}, every old entry still
    // matches, and only the sizes, 1 and 2, show that b is new.
    if (previous && previous->size() == cache.size() && std::ranges::all_of(*previous, same)) return previous;
    auto store = std::make_shared<ImageStore>();
    for (const auto& [url, bytes] : cache) {
        // An entry without bytes stays out of the store, so a lookup that finds an address there
        // also finds its bytes.
        if (bytes) store->emplace(url, bytes);
    }
    return store;
}

// Each list goes to share_part together with its own counterpart from the last snapshot, so a new
// list needs a field in both places. `member_times` is passed on as the state holds it.
ListParts share_lists(const AppState& s, const ListParts& last) {
    return {.servers = share_part(s.servers.servers, last.servers),
            .channels = share_part(s.servers.channels, last.channels),
            .members = share_part(s.servers.members, last.members),
            .member_times = s.servers.member_times,
            .roles = share_part(s.servers.roles, last.roles),
            .friends = share_part(s.friends.friends, last.friends),
            .admin_users = share_part(s.admin.admin_users, last.admin_users),
            .conversations = share_part(s.conversations.conversations, last.conversations)};
}

SharedFromLast shared_from(const UiSnapshot& u) {
    SharedFromLast last{.image_store = u.image_store, .lists = u.lists};
    // Without a home part, which means signed out, the messages and the attachment stay null. The
    // first snapshot after the next sign-in then starts from nothing instead of from the earlier
    // session's records.
    if (u.home) {
        last.messages = u.home->messages;
        last.composer_image = u.home->composer_image_bytes;
    }
    return last;
}

// Folds `newer` into `waiting` when the two differ in nothing but the lists and the time, and
// returns whether it did. The newer lists and time are put in first so that the comparison turns
// on the remaining fields alone. On a difference the old ones go back and `waiting` is as it was.
// `newer` is not changed, so after false the caller can still deliver it by itself.
bool merge_into(UiSnapshot& waiting, const UiSnapshot& newer) {
    ListParts own = std::exchange(waiting.lists, newer.lists);
    const std::int64_t own_time = std::exchange(waiting.now_ms, newer.now_ms);
    if (waiting == newer) return true;
    waiting.lists = std::move(own);
    waiting.now_ms = own_time;
    return false;
}

// Returns records equal to `messages` one for one, reusing an earlier record when the same content
// stood at the same place, or at that place moved down by an older page. No other place is
// searched: with A B C before and A C now, A is reused and C is copied, because B stood where C is
// now. A null `previous` counts as an empty list.
MessageList share_messages(const std::vector<api::Message>& messages, const MessageList& previous) {
    const std::vector<MessagePtr>& before = previous ? *previous : *empty_message_list();
    const auto same_at = [&](std::size_t i) { return i < before.size() && *before[i] == messages[i]; };
    // A new list only from the first record that is not the same: most snapshots change none.
    std::size_t first = 0;
    while (first < messages.size() && same_at(first)) ++first;
    if (first == messages.size()) {
        // Every message matched at its place and the lengths agree, so nothing changed and the
        // same list is handed back. A shorter list goes on to the cases below.
        if (messages.size() == before.size()) return previous ? previous : empty_message_list();
        if (messages.empty()) return empty_message_list();
        // Fewer messages, the first ones the same.
        return std::make_shared<const std::vector<MessagePtr>>(before.begin(),
                                                              before.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // An older page put above: the list before sits at the end of this one, `shift` places on.
    std::size_t shift = 0;
    // With 50 records before and 70 now, shift becomes 20 if messages[20] equals the old first
    // record: old record 0 then serves as message 20 and old record 49 as message 69, and the 20
    // on top are copied. Only that one record is tested here; `prior` compares each of the others,
    // so one edited meanwhile is still copied. If a message was also added at the end, the places
    // do not line up and shift stays 0.
    if (first == 0 && !before.empty() && messages.size() > before.size() &&
        *before.front() == messages[messages.size() - before.size()])
        shift = messages.size() - before.size();
    const auto prior = [&](std::size_t i) -> const MessagePtr* {
        if (i < shift) return nullptr;
        const std::size_t at = i - shift;
        return at < before.size() && *before[at] == messages[i] ? &before[at] : nullptr;
    };
    // Decided in a pass of its own, because the number of copies has to be known before the first
    // is made. With A B C D E before and only C edited, first is 2, `kept` holds null, D and E,
    // and fresh_count is 1.
    std::vector<const MessagePtr*> kept(messages.size() - first);
    std::size_t fresh_count = 0;
    for (std::size_t i = first; i < messages.size(); ++i) {
        // Without a shift, the record at `first` is already known to differ, as the search above
        // stopped there, so it is not compared a second time.
        kept[i - first] = i == first && shift == 0 ? nullptr : prior(i);
        fresh_count += kept[i - first] ? 0 : 1;
    }
    // The copies lie side by side and share one count: a later snapshot compares them in the
    // order of memory, and handing a list on or dropping it counts one place up and down instead
    // of one in each record, which on a long conversation would read every record again.
    auto copies = std::make_shared<std::vector<api::Message>>();
    // Needed for correctness, not only for speed: the list below keeps addresses of records inside
    // this vector, and a push_back that had to grow it would leave them dangling. fresh_count is
    // exactly the number of null entries in `kept`, so the room suffices.
    copies->reserve(fresh_count);
    auto out = std::make_shared<std::vector<MessagePtr>>();
    out->reserve(messages.size());
    out->assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(first));
    for (std::size_t i = first; i < messages.size(); ++i) {
        if (const MessagePtr* same = kept[i - first]) {
            out->push_back(*same);
            continue;
        }
        copies->push_back(messages[i]);
        // This pointer aims at one record but owns the whole vector of copies, so a single record
        // still in use keeps all copies of its batch alive.
        out->push_back(MessagePtr(copies, &copies->back()));
    }
    return out;
}

// `server` and `me` point into `s`, which must not change before the return. The two-way marks and
// the scroll request are not set here; the publisher adds them afterwards.
UiSnapshot build_ui_snapshot(const AppState& s, const SharedFromLast& last) {
    const api::Server* server = selected_server(s);
    UiSnapshot u;
    // The time comes from the state, not from the clock, so building twice from the same state
    // gives the same time.
    u.now_ms = s.now.wall_ms;
    u.app_screen = static_cast<std::uint8_t>(screen_of(s, server));
    u.auth_mode = s.auth.auth_mode;
    u.auth_error = status::auth_text(s).value_or("");
    // An unreachable backend is asked again by Retry, as a restore waiting for it is.
    const bool retry_wanted =
        s.connection.saved_session.has_value() || s.connection.saved_session_notice.has_value() || s.connection.reach == ConnectionState::Reach::Unreachable;
    u.auth_retry = auth_form::offers_retry(s.connection.client != nullptr, retry_wanted, s.auth.auth_error);
    u.auth_username_error = or_empty(s.auth.auth_username_error);
    u.auth_password_error = or_empty(s.auth.auth_password_error);
    u.auth_email_error = or_empty(s.auth.auth_email_error);
    u.auth_reset_code_sent = s.auth.reset_code_sent;
    u.auth_busy = s.auth.auth_busy;
    u.verify_error = or_empty(status::verify_text(s));
    u.verify_email_sent = s.verify.verify_code_sent;
    u.verify_busy = s.verify.verify_busy;
    u.connection_status = status::server_text(s);
    u.connection_lost = s.connection.link_lost;
    u.version_line = "v" + std::string(util::program_version) + " · end-to-end encrypted · direct calls";
    u.toast = s.toast.toast ? std::optional(status::toast_text(*s.toast.toast)) : std::nullopt;
    u.tray_available = s.window.tray_ready;
    u.image_store = share_image_store(s, last.image_store);
    u.image_viewer_key = s.conversations.image_viewer_key;
    u.message_search_open = s.search.message_search_open;
    for (const auto& hit : s.search.message_search_results) u.message_search_results.push_back(hit.label);
    u.scan_open = s.servers.scan_open;
    u.scan_error = s.servers.scan_stop ? status::scan_text(*s.servers.scan_stop) : std::string();
    u.scan_frame = s.servers.scan_frame;
    const auto& link = s.links;
    u.join_server_open = link.join_confirm_open;
    u.join_server_name = link.join_preview_name;
    u.join_server_icon_key = link.join_preview_icon_url;
    u.join_server_invites_paused = link.join_preview_invites_paused;
    u.two_way = two_way_texts(s);
    u.has_unread = has_unread(s.conversations.conversations);
    u.lists = share_lists(s, last.lists);
    // Home, profile and account exist together or not at all.
    if (const api::OwnUser* me = own_user(s)) {
        u.home = home_of(s, *me, server, last);
        u.profile = profile_of(s, *me, server);
        u.account = account_of(s, *me);
    }
    // Hangs on the selection alone, not on the session, which is why own_user may give null here.
    if (server != nullptr) u.server_settings = server_settings_of(s, *server, own_user(s));
    return u;
}

}  // namespace quorvane::ui
