// The home screen: lists, sections and panels, the open conversation, the composer and the call.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <unordered_map>

#include "crypto/stores/settings_record.hpp"
#include "media/wav_clip.hpp"
#include "records/rules/permissions.hpp"
#include "records/rules/presence.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/rows/message_rows.hpp"
#include "ui/rows/row_text.hpp"
#include "ui/window/main_window_copies.hpp"
#include "util/count_text.hpp"
#include "util/mentions.hpp"
#include "util/time_text.hpp"

namespace quorvane::ui {

namespace {

const QString connecting_text = QStringLiteral("Connecting secure channel…");

// The pill of a ready direct link: encrypted, padded while that is on, how the link runs
// ("direct" or "relay") and the short fingerprint of the peer's key.
std::string secure_line(bool padded, const std::string* mode, const std::string* key) {
    std::string line = padded ? "End-to-end encrypted · padded" : "End-to-end encrypted";
    if (mode && *mode == "direct") line += " · direct link";
    if (mode && *mode == "relay") line += " · via relay";
    if (key && !key->empty()) line += " · key " + *key;
    return line;
}

template <class Row>
void apply_with_images(RowModel<Row>& model, std::vector<Row> rows, ImageResolver& images, const ImageStore& store) {
    for (auto& r : rows) RowTraits<Row>::fill_images(r, [&](const QString& key) { return images.url_for(store, key); });
    model.apply(std::move(rows));
}

const char* section_title(SidebarSection s) {
    switch (s) {
        case SectionDirect: return "Direct";
        case SectionFriends: return "Friends";
        case SectionInvites: return "Invites";
        case SectionServer: return "Server";
        case SectionAdmin: return "Admin";
    }
    return "Direct";
}

template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const std::optional<std::string>& key) {
    if (!key) return nullptr;
    const auto it = map.find(*key);
    return it == map.end() ? nullptr : &it->second;
}

const api::Channel* open_channel(const HomeSnapshot& h, const std::vector<api::Channel>& channels) {
    if (!h.selected_conversation_id) return nullptr;
    const auto it = std::ranges::find(channels, *h.selected_conversation_id, &api::Channel::conversation_id);
    return it == channels.end() ? nullptr : &*it;
}

bool link_ready(const HomeSnapshot& h) {
    const bool* ready = find_in(h.peer_link_ready, h.dm_peer_id);
    return ready != nullptr && *ready;
}

QString disappear_label(const HomeSnapshot& h) {
    const std::int64_t* ttl = find_in(h.disappear_seconds, h.selected_conversation_id);
    if (ttl == nullptr) return QStringLiteral("Disappear: off");
    switch (*ttl) {
        case 3600: return QStringLiteral("Disappear: 1h");
        case 86400: return QStringLiteral("Disappear: 24h");
        case 604800: return QStringLiteral("Disappear: 7d");
        default: return QStringLiteral("Disappear: off");
    }
}

//! The members' presence: the column beside the list when it is this list's, else the records'
//! own last-seen times.
struct SeenTimes {
    const std::vector<api::Member>& members;
    const SharedColumn<MemberSeen>* column;  // null: the records' own
    MemberSeen operator()(std::size_t i) const { return column ? (*column)[i] : MemberSeen{members[i].last_seen_at}; }
};

SeenTimes seen_times(const Part<api::Member>& part, const MemberTimes& times) {
    const bool beside = times.list.get() == part.items.get() && times.last_seen.size() == part->size();
    return {*part, beside ? &times.last_seen : nullptr};
}

//! The first time after `now` at which a member's online flag turns: until then the member lists
//! built at `now` stay right.
std::int64_t presence_valid_until(const SeenTimes& seen, std::int64_t now) {
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < seen.members.size(); ++i) {
        // What the backend said of a member holds whatever the time.
        const MemberSeen known = seen(i);
        const std::int64_t t = known.last_seen_at;
        if (known.said != MemberSaid::nothing || t <= 0 || t > until - api::recent_activity_ms) continue;
        const std::int64_t turns = t + api::recent_activity_ms;
        if (turns > now) until = turns;
    }
    return until;
}

//! The group a member's row stands in: 0 online, 1 offline, 2 bots.
std::uint8_t member_group(bool is_bot, bool online) { return is_bot ? 2 : online ? 0 : 1; }

std::uint8_t member_group(const api::Member& m, const MemberSeen& seen, std::int64_t now) {
    return member_group(m.is_bot, seen_online(seen, now));
}

std::unordered_map<std::string, float> gains_of(const HomeSnapshot& h) {
    return h.user_volumes ? h.user_volumes->copy() : std::unordered_map<std::string, float>{};
}

}  // namespace

void WindowSync::sync_home_views(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    const SidebarSection section = sync_lists(h, lists, store_ptr);
    sync_conversation(h, lists, section, *store_ptr);
    sync_messages(h, store_ptr);
    sync_composer(h, lists);
    sync_composer_extras(h);
    sync_members_panel(h, lists, store_ptr);
    sync_call(h);
}

SidebarSection WindowSync::sync_lists(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    copy_fields(*window_.home(), h);
    const std::int64_t now = util::now_millis();
    const SidebarSection section = sync_section(h, lists);
    sync_server_list(h, lists, store_ptr);
    sync_conversation_list(h, lists);
    sync_friend_lists(h, lists, *store_ptr, now);
    sync_channel_list(h, lists);
    sync_admin_lists(h, lists, now);
    sync_own_user(h, *store_ptr);
    return section;
}

// Section and title: a selected server shows itself unless the friends, invites or admin page is up.
SidebarSection WindowSync::sync_section(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.home();
    auto section = static_cast<SidebarSection>(std::min<int>(h.section, 4));
    QString title = QString::fromLatin1(section_title(section));
    if (h.selected_server && (section == SectionDirect || section == SectionServer)) {
        section = SectionServer;
        title = qs(h.selected_server->name);
    }
    w.write_home_sidebar_visible(!h.selected_server && section != SectionServer);
    w.write_direct_unread_total(static_cast<int>(std::ranges::count_if(*lists.conversations, [](const api::Conversation& c) {
        return (c.kind == "direct" || c.kind == "group") && c.unread;
    })));
    w.write_friends_online_count(static_cast<int>(h.social_stats.friends_online));
    w.write_section_is_friends(section == SectionFriends);
    w.write_section_is_invites(section == SectionInvites);
    w.write_section_is_admin(section == SectionAdmin);
    w.write_incoming_request_count(static_cast<int>(h.incoming_requests.size()));
    w.write_admin_available(h.own_user.is_staff || h.own_user.is_admin || h.own_user.role == "moderator");
    w.write_section(static_cast<int>(section));
    w.write_section_title(title);
    w.write_server_selected(h.selected_server.has_value());
    return section;
}

void WindowSync::sync_server_list(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    const std::string selected_server_id = h.selected_server ? h.selected_server->server_id : std::string();
    if (servers_built_.changed(lists.servers, selected_server_id, store_ptr)) {
        apply_with_images(window_.home()->servers_model(), build_server_items(*lists.servers, selected_server_id),
                          images_, *store_ptr);
    }
}

void WindowSync::sync_conversation_list(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.home();
    if (group_pick_built_.changed(lists.friends, h.group_pick)) {
        w.group_pick_friends_model().apply(build_group_pick_items(*lists.friends, h.group_pick));
    }
    const std::string open = h.selected_conversation_id.value_or("");
    if (conversations_built_.changed(lists.conversations, open)) {
        w.conversations_model().apply(build_conversation_items(*lists.conversations, open));
    }
}

void WindowSync::sync_friend_lists(const HomeSnapshot& h, const ListParts& lists, const ImageStore& store,
                                   std::int64_t now) {
    auto& w = *window_.home();
    const auto& st = h.social_stats;
    w.write_social_counts_line(QStringLiteral("%1 · %2 online · %3 in · %4 out")
                                 .arg(qs(text::counted(st.friends_total, "friend", "friends")))
                                 .arg(st.friends_online).arg(st.incoming_pending).arg(st.outgoing_pending));
    apply_with_images(w.people_search_results_model(), build_people_search_items(h.people_search_results), images_, store);
    apply_with_images(w.friend_suggestions_model(), build_suggestion_items(h.friend_suggestions), images_, store);
    // Built every time: who is online and the "friends since" texts follow the clock.
    const auto shown = filter_friends(*lists.friends, h.friends_tab, h.friends_filter, now);
    apply_with_images(w.friends_model(), build_friend_items(shown, h.peer_key_state, now), images_, store);
    w.blocked_users_model().apply(build_blocked_items(h.blocked_users));
    apply_with_images(w.incoming_requests_model(), build_request_items(h.incoming_requests, now), images_, store);
    apply_with_images(w.outgoing_requests_model(), build_outgoing_request_items(h.outgoing_requests, now), images_, store);
}

// The selected server's head and its channels.
void WindowSync::sync_channel_list(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.home();
    if (const auto& s = h.selected_server) {
        w.write_server_name(qs(s->name));
        const std::string count = text::counted(lists.channels->size(), "channel", "channels");
        w.write_server_subtitle(qs(s->custom_slug.empty() ? count : "/" + s->custom_slug + " · " + count));
        w.write_server_can_manage(s->is_owner || h.own_user.is_staff);
        w.write_server_invite_code(qs(s->invite_code));
        w.write_server_description(qs(s->description));
    } else {
        w.write_server_name({});
        w.write_server_subtitle({});
        w.write_server_can_manage(false);
        w.write_server_invite_code({});
        w.write_server_description({});
    }
    w.write_can_manage_channels((h.my_permissions & api::permission::manage_channels) != 0);
    w.create_channel_categories_model().apply(build_category_items(h.categories, h.create_channel_category.value_or(std::string())));
    const std::string open = h.selected_conversation_id.value_or("");
    if (channels_built_.changed(lists.channels, open)) {
        w.text_channels_model().apply(build_channel_items(*lists.channels, false, open));
        w.voice_channels_model().apply(build_channel_items(*lists.channels, true, open));
    }
}

void WindowSync::sync_admin_lists(const HomeSnapshot& h, const ListParts& lists, std::int64_t now) {
    auto& admin = *window_.admin();
    copy_fields(admin, h);
    if (admin_users_built_.changed(lists.admin_users, h.admin_user_search, h.own_user.username)) {
        admin.admin_users_model().apply(build_admin_user_items(*lists.admin_users, h.admin_user_search, h.own_user.username));
    }
    if (const auto& a = h.admin_stats) {
        admin.write_admin_total_users(static_cast<int>(a->total_users));
        admin.write_admin_online_users(static_cast<int>(a->online));
        admin.write_admin_banned_users(static_cast<int>(a->banned));
        admin.write_admin_staff_users(static_cast<int>(a->staff));
        admin.write_admin_bot_users(static_cast<int>(a->bots));
        admin.write_admin_server_count(static_cast<int>(a->servers));
    } else {
        const auto& users = *lists.admin_users;
        admin.write_admin_total_users(static_cast<int>(users.size()));
        admin.write_admin_online_users(0);
        admin.write_admin_banned_users(static_cast<int>(std::ranges::count_if(users, &api::AdminUser::banned)));
        admin.write_admin_staff_users(static_cast<int>(std::ranges::count_if(users, [](const api::AdminUser& u) {
            return u.role == "moderator" || u.role == "admin" || u.role == "owner";
        })));
        admin.write_admin_bot_users(0);
        admin.write_admin_server_count(static_cast<int>(lists.servers->size()));
    }
    admin.reports_model().apply(build_report_items(h.reports, now));
    admin.write_admin_user_detail(build_admin_user_card(h.admin_user_detail ? &*h.admin_user_detail : nullptr));
    admin.write_admin_detail_rank_locked(h.admin_user_detail &&
                                     admin_rank_locked(h.admin_user_detail->role, h.admin_user_detail->username,
                                                       h.own_user.username));
    // Ranks are the admins' to change: a moderator's console offers none.
    admin.write_own_is_staff(h.own_user.is_admin);
}

void WindowSync::sync_own_user(const HomeSnapshot& h, const ImageStore& store) {
    auto& w = *window_.home();
    const auto& me = h.own_user;
    w.write_own_display_name(qs(me.display_name));
    w.write_own_initial(avatar_initial(me.display_name));
    w.write_own_color(parse_hex_color(me.avatar_color));
    // The user panel's line and dot: the status the user chose.
    w.write_home_presence_label(presence_label(me.presence_status));
    w.write_home_presence_status(qs(me.presence_status));
    w.write_own_avatar(images_.url_for(store, h.own_user.avatar_image_url));
    const RoleBadge badge = role_badge_label(me.role);
    w.write_own_badge(badge.text);
    w.write_own_badge_color(badge.fill);
    w.write_own_badge_text_color(badge.text_color);
}

void WindowSync::sync_conversation(const HomeSnapshot& h, const ListParts& lists, SidebarSection section,
                                   const ImageStore& store) {
    auto& w = *window_.conversation();
    copy_fields(w, h);
    const std::string kind = h.selected_conversation_kind.value_or("");
    const bool open = h.selected_conversation_id.has_value();
    const api::Channel* channel = open_channel(h, *lists.channels);
    // A channel shows only beside its own server: another server's stays behind until opened.
    w.write_chat_visible(open && ((section == SectionDirect && (kind == "group" || kind == "direct")) ||
                                (section == SectionServer && (kind == "voice" || kind == "channel") && channel)));
    const api::Friend* peer = nullptr;
    if (h.dm_peer_id) {
        const auto& friends = *lists.friends;
        const auto it = std::ranges::find(friends, *h.dm_peer_id, &api::Friend::user_id);
        if (it != friends.end()) peer = &*it;
    }
    w.write_chat_conversation_id(open ? qs(*h.selected_conversation_id) : QString());
    w.write_chat_peer_not_friend(peer == nullptr);
    w.write_chat_title(h.conversation_title ? qs(*h.conversation_title) : QStringLiteral("Chat"));
    if (peer != nullptr) {
        w.write_chat_peer_initial(avatar_initial(peer->nickname.empty() ? peer->display_name : peer->nickname));
        w.write_chat_peer_color(parse_hex_color(peer->avatar_color));
        w.write_chat_peer_online(api::is_online(peer->presence, peer->last_seen_at));
        w.write_chat_peer_avatar(images_.url_for(store, h.peer_avatar_key));
    } else {
        w.write_chat_peer_initial(QStringLiteral("#"));
        w.write_chat_peer_online(false);
        w.write_chat_peer_avatar({});
    }
    const bool direct = kind == "direct";
    const bool ready = link_ready(h);
    w.write_chat_is_direct(direct);
    w.write_chat_link_ready(h.dm_peer_id.has_value() && ready);
    if (direct) {
        if (ready) {
            w.write_chat_security_line(qs(secure_line(h.pad_messages, find_in(h.peer_link_detail_a, h.dm_peer_id),
                                                      find_in(h.peer_link_detail_b, h.dm_peer_id))));
        } else {
            const std::string* status = find_in(h.peer_link_status, h.dm_peer_id);
            w.write_chat_security_line(status ? qs(*status) : connecting_text);
        }
        const std::string* number = find_in(h.peer_safety_number, h.dm_peer_id);
        w.write_chat_safety_number(number ? qs(*number) : QString());
        const std::string* key = find_in(h.peer_key_state, h.dm_peer_id);
        w.write_chat_key_state(key ? qs(*key) : QString());
        // The comparison shows only the code it was asked for, and only while the link shows it.
        const bool comparing = number && !h.comparing_code.empty() && h.comparing_code_peer == *h.dm_peer_id &&
                               h.comparing_code == *number;
        w.write_chat_verify_open(comparing);
        const std::string name = peer ? (peer->nickname.empty() ? peer->display_name : peer->nickname)
                                      : h.conversation_title.value_or(std::string());
        w.write_chat_verify_question(comparing ? qs("Does " + name + " see the same code?") : QString());
    } else {
        w.write_chat_security_line({});
        w.write_chat_safety_number({});
        w.write_chat_key_state({});
        w.write_chat_verify_open(false);
        w.write_chat_verify_question({});
    }
    w.write_chat_disappear_label(disappear_label(h));
    w.write_chat_can_call(!h.call && direct);
    w.write_chat_is_channel(kind == "voice" || kind == "channel");
    w.write_chat_channel_muted(channel != nullptr && channel->muted);
    const bool voice_or_group = kind == "voice" || kind == "group";
    w.write_chat_is_voice_or_group(voice_or_group);
    w.write_chat_voice_joined(voice_or_group && h.joined_voice_id && h.joined_voice_id == h.selected_conversation_id);
    QStringList names;
    for (const auto& p : h.voice_participants) names.push_back(qs(p.display_name));
    w.write_voice_participant_names(names.join(QStringLiteral(", ")));
    w.voice_participants_model().apply(build_voice_participant_items(h.voice_participants, gains_of(h), h.own_user.user_id));
}

void WindowSync::sync_messages(const HomeSnapshot& h, const StorePtr& store) {
    MessageViewer viewer{.user_id = h.own_user.user_id, .username = h.own_user.username,
                         .display_name = h.own_user.display_name, .staff = h.own_user.is_staff,
                         .conversation_kind = h.selected_conversation_kind.value_or(""), .menu_id = h.message_menu_id};
    std::span<const api::Message> live;
    if (const auto* l = find_in(h.live_messages, h.dm_peer_id)) live = *l;
    const auto built = message_rows_.build(h.messages, live, viewer, util::now_millis());
    const auto with_images = [&](MessageItem r) {
        r.avatar = images_.url_for(*store, r.avatar_key);
        if (r.attachment_url.isEmpty() || r.voice_note) return r;
        r.attachment_image = images_.url_for(*store, r.attachment_url);
        if (!r.attachment_image.isEmpty() || h.failed_images.contains(r.attachment_url.toStdString())) r.image_loading = false;
        return r;
    };
    auto& model = window_.conversation()->messages_model();
    // The same rows in the same places and the same pictures: only the touched rows can differ.
    if (built.same_layout && store == message_images_ && model.rows().size() == built.rows.size()) {
        for (const std::size_t i : built.touched) model.set_row(i, with_images(built.rows[i]));
        return;
    }
    message_images_ = store;
    std::vector<MessageItem> rows;
    rows.reserve(built.rows.size());
    for (const auto& r : built.rows) rows.push_back(with_images(r));
    model.apply(std::move(rows));
}

void WindowSync::sync_composer(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.conversation();
    const bool editing = h.editing_message_id.has_value();
    const api::Channel* channel = open_channel(h, *lists.channels);
    const bool can_send = channel == nullptr || channel->can_send;
    QString placeholder = editing ? QStringLiteral("Edit message...")
                          : !can_send ? QStringLiteral("Only staff can post in announcements")
                                      : QStringLiteral("Type a message...");
    const bool ready = h.selected_conversation_kind != "direct" || link_ready(h);
    if (!ready) placeholder = QStringLiteral("Waiting for secure channel…");
    w.write_composer_editing(editing);
    w.write_composer_placeholder(placeholder);
    w.write_composer_send_label(editing ? QStringLiteral("Save") : QStringLiteral("Send"));
    w.write_composer_enabled(can_send && ready);
    std::vector<QString> suggestions;
    for (const auto& s : h.composer_suggestions) suggestions.push_back(qs(s));
    w.composer_suggestions_model().apply(std::move(suggestions));
    const auto typing = util::typing_line(h.typing_users);
    w.write_typing_line(qs(typing.value_or("")));
    const auto* away = h.dm_peer_id ? api::offline_friend(std::span<const api::Friend>(*lists.friends), *h.dm_peer_id,
                                                          util::now_millis())
                                     : nullptr;
    if (h.chat_error || ready) {
        w.write_composer_link_status({});
    } else if (away != nullptr) {
        // No link comes while the friend is away: the line says so rather than "Connecting…".
        w.write_composer_link_status(qs(api::offline_message_text(away->nickname.empty() ? away->display_name : away->nickname)));
    } else {
        const std::string* status = find_in(h.peer_link_status, h.dm_peer_id);
        w.write_composer_link_status(status ? qs(*status) : connecting_text);
    }
}

void WindowSync::sync_composer_extras(const HomeSnapshot& h) {
    auto& w = *window_.conversation();
    w.write_composer_replying(h.reply_line.has_value());
    const auto& bytes = h.composer_image_bytes;
    w.write_composer_image_pending(bytes != nullptr);
    // Read once per attachment: a voice note's length, else the picture; bytes that do not decode
    // leave the last picture.
    if (bytes && bytes != composer_image_bytes_) {
        composer_image_bytes_ = bytes;
        composer_voice_note_ms_ = -1;
        if (h.composer_voice_note) {
            if (const auto clip = media::read_wav_clip(*bytes); clip && clip->rate > 0 && clip->channels > 0) {
                const auto frames = clip->pcm.size() / (2u * clip->channels);
                composer_voice_note_ms_ = static_cast<int>(std::min<std::uint64_t>(frames * 1000u / clip->rate, 86'400'000u));
            } else {
                composer_voice_note_ms_ = 0;
            }
        } else {
            const QImage image = decode_image(*bytes);
            if (!image.isNull()) w.write_composer_image(images_.url_for_image(QStringLiteral("composer"), image));
        }
    }
    if (!bytes) {
        composer_image_bytes_.reset();
        composer_voice_note_ms_ = -1;
    }
    w.write_composer_voice_note_ms(composer_voice_note_ms_);
}

void WindowSync::sync_members_panel(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    auto& w = *window_.home();
    const float pos = h.members_panel_pos;
    // The panel is shown at the width the user dragged and the file keeps: one range for both.
    const float width = pos < 100.0f ? 28.0f : std::clamp(pos, crypto::members_min_width, crypto::members_max_width);
    w.write_members_panel_width(static_cast<double>(width));
    w.write_members_panel_collapsed(width <= 32.0f);
    const Part<api::Member>& part = lists.members;
    const std::int64_t now = util::now_millis();
    const bool changed = members_built_.changed(part, store_ptr);
    const bool times_changed = !(lists.member_times == member_times_shown_);
    if (!changed && !times_changed && now < members_valid_until_) return;
    const SeenTimes seen = seen_times(part, lists.member_times);
    const auto& members = *part;
    std::array<MemberRowModel*, 3> models{&w.members_online_model(), &w.members_offline_model(),
                                          &w.members_bots_model()};
    // The same list with other times, or the time passing: only the members whose online flag
    // turned move, each row to its place in the other group, when they are few.
    const bool models_show_part = std::ranges::all_of(models, [&](const MemberRowModel* m) { return m->list() == part.items; });
    if (!changed && seen.column != nullptr && seen_times(member_rows_from_, member_times_shown_).column != nullptr &&
        models_show_part) {
        if (member_places_.size() != members.size()) place_members(models, members.size());
        std::vector<std::size_t> turned;
        const auto check = [&](std::size_t i) {
            if (member_places_[i].first != member_group(members[i], seen(i), now)) turned.push_back(i);
        };
        if (now >= members_valid_until_) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (member_places_[i].first == 0) check(i);
        }
        lists.member_times.last_seen.each_change_since(member_times_shown_.last_seen, check);
        std::ranges::sort(turned);
        turned.erase(std::ranges::unique(turned).begin(), turned.end());
        constexpr std::size_t moved_one_by_one = 32;
        if (turned.size() <= moved_one_by_one) {
            for (const std::size_t i : turned) {
                const auto [from, row] = member_places_[i];
                const std::uint8_t to = member_group(members[i], seen(i), now);
                models[from]->remove_row(row);
                // Its row in the other group: after the members before it there; the rows after it
                // in either group shift by one.
                std::uint32_t at = 0;
                for (std::size_t j = 0; j < i; ++j) at += member_places_[j].first == to ? 1 : 0;
                for (std::size_t j = i + 1; j < members.size(); ++j) {
                    auto& [group, place] = member_places_[j];
                    if (group == from) --place;
                    else if (group == to) ++place;
                }
                member_places_[i] = {to, at};
                models[to]->insert_row(at, {.member = &members[i], .online = to == 0});
            }
            w.write_members_online_count(models[0]->rowCount());
            members_valid_until_ = presence_valid_until(seen, now);
            member_times_shown_ = lists.member_times;
            return;
        }
    }
    members_valid_until_ = presence_valid_until(seen, now);
    const ImageStore& store = *store_ptr;
    w.write_member_count(static_cast<int>(members.size()));

    // The rows are made when the column asks for them, from the list itself: here each member
    // gets its group and each picture its address, asked for once (members share a few, and most
    // have none). The models then tell the rows that changed since the list before. The groups go
    // to the models as they are, each with room for every member: none grows by copies, and of a
    // large server's fresh memory only what a group fills is touched.
    auto pictures = std::make_shared<MemberPictures>();
    std::array<std::vector<MemberRowModel::Place>, 3> groups;  // online, offline, bots, each in the list's order
    for (auto& group : groups) group.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const api::Member& m = members[i];
        if (const std::string& key = m.avatar_image_url; !key.empty() && !pictures->contains(key))
            pictures->emplace(key, images_.url_for(store, key));
        const bool online = seen_online(seen(i), now);
        groups[member_group(m.is_bot, online)].push_back({.member = &m, .online = online});
    }
    w.write_members_online_count(static_cast<int>(groups[0].size()));
    const MemberRowModel::Pictures shared_pictures = std::move(pictures);
    for (std::size_t g = 0; g < groups.size(); ++g) models[g]->show(part.items, std::move(groups[g]), shared_pictures);
    member_rows_from_ = part;
    // Where each member's row stands is worked out when a change of presence first asks.
    member_places_.clear();
    member_times_shown_ = lists.member_times;
}

void WindowSync::place_members(const std::array<MemberRowModel*, 3>& models, std::size_t members) {
    member_places_.assign(members, {0, 0});
    for (std::size_t g = 0; g < models.size(); ++g) {
        const auto rows = static_cast<std::size_t>(models[g]->rowCount());
        for (std::size_t r = 0; r < rows; ++r)
            member_places_[models[g]->member_at(r)] = {static_cast<std::uint8_t>(g), static_cast<std::uint32_t>(r)};
    }
}

void WindowSync::sync_call(const HomeSnapshot& h) {
    window_.conversation()->pinned_messages_model().apply(build_pinned_items(h.pinned_messages));
    auto& w = *window_.call();
    copy_fields(w, h);
    const auto gains = gains_of(h);
    const auto all = gains.find("*");
    w.write_all_users_volume(all == gains.end() ? 1.0 : static_cast<double>(all->second));
    if (!h.call) {
        // None of the ended call's flags stays: its ringing would keep the card's pulse running.
        w.write_call_present(false);
        w.write_call_ringing(false);
        w.write_call_incoming(false);
        w.write_call_connected(false);
        live_stream_.follow(nullptr, false, false);
        live_stream_.refresh(w, images_);
        return;
    }
    const auto& c = *h.call;
    const bool ringing = c.status == "ringing";
    w.write_call_present(true);
    w.write_call_ringing(ringing);
    w.write_call_incoming(ringing && !c.is_caller);
    w.write_call_connected(c.status == "active");
    QString banner;
    if (c.status == "active") {
        banner = h.call_label ? qs(*h.call_label) : QStringLiteral("On call with ") + qs(c.peer_display_name);
    } else if (ringing) {
        banner = c.is_caller ? QStringLiteral("Calling %1…").arg(qs(c.peer_display_name))
                             : QStringLiteral("Incoming call from ") + qs(c.peer_display_name);
    }
    w.write_call_banner_text(banner);
    w.write_call_mic_muted(h.mic_muted);
    w.write_call_deafened(h.mic_muted && h.deafened);
    const auto& share = h.share;
    w.write_call_screen_sharing(share.screen_sharing);
    w.write_call_share_picker_open(share.share_picker_open);
    w.share_sources_model().apply(build_share_source_items(share.share_sources));
    w.write_call_share_system_audio(share.share_system_audio);
    w.write_live_stream_enlarged(share.live_stream_enlarged);
    w.write_live_stream_muted(share.stream_audio_muted);
    live_stream_.follow(h.share_feed, true, share.screen_sharing, c.peer_display_name);
    live_stream_.refresh(w, images_);
}

void WindowSync::refresh_live_stream() { live_stream_.refresh(*window_.call(), images_); }

}  // namespace quorvane::ui
