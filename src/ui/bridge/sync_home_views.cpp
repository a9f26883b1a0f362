// The home screen: its phases, and the lists of the first one (sections, servers, conversations,
// friends, channels, the admin console and the own user).
#include <algorithm>

#include "records/rules/presence.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/rows/row_text.hpp"
#include "ui/window/main_window_copies.hpp"
#include "util/count_text.hpp"

namespace quorvane::ui {

namespace {

// Takes the rows by value, swaps each picture key for an address from `store` and only then moves
// them into the model, which so receives finished rows. `fill_images` decides per row type which
// fields hold pictures.
template <class Row>
void apply_with_images(RowModel<Row>& model, std::vector<Row> rows, ImageResolver& images, const ImageStore& store) {
    for (auto& r : rows) RowTraits<Row>::fill_images(r, [&](const QString& key) { return images.url_for(store, key); });
    model.apply(std::move(rows));
}

// The return after the switch covers a value that matches no case, since an enum made by a cast,
// as in `sync_section`, need not be one of the enumerators.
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

}  // namespace

// `sync_lists` runs first because it settles the section that `sync_conversation` needs to decide
// whether the chat shows. `now_ms_` must be set already; `sync_main_window` does so before calling
// this.
void WindowSync::sync_home_views(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    const SidebarSection section = sync_lists(h, lists, store_ptr);
    sync_conversation(h, lists, section, *store_ptr);
    sync_messages(h, store_ptr);
    sync_composer(h, lists);
    sync_composer_extras(h);
    sync_members_panel(h, lists, store_ptr);
    sync_call(h);
}

// One reading of the clock serves the friend and admin lists, so their times agree. The returned
// section is the one shown, which can differ from `h.section`.
SidebarSection WindowSync::sync_lists(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    copy_fields(*window_.home(), h);
    const std::int64_t now = now_ms_;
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
    // Numbers above 4 are held to 4 before the cast. With a server named "Lab" selected, the
    // direct and server sections both become the server section titled "Lab"; friends, invites and
    // admin keep their own section and title.
    auto section = static_cast<SidebarSection>(std::min<int>(h.section, 4));
    QString title = QString::fromLatin1(section_title(section));
    if (h.selected_server && (section == SectionDirect || section == SectionServer)) {
        section = SectionServer;
        title = qs(h.selected_server->name);
    }
    // Hidden as soon as a server is selected, even on the friends page; the second test covers the
    // server section with no server selected.
    w.write_home_sidebar_visible(!h.selected_server && section != SectionServer);
    // Counts conversations with something unread, not messages: two unread direct chats give 2
    // however much each holds. Kinds other than direct and group are left out.
    w.write_direct_unread_total(static_cast<int>(std::ranges::count_if(*lists.conversations, [](const api::Conversation& c) {
        return (c.kind == "direct" || c.kind == "group") && c.unread;
    })));
    w.write_section_is_friends(section == SectionFriends);
    w.write_section_is_invites(section == SectionInvites);
    w.write_section_is_admin(section == SectionAdmin);
    w.write_incoming_request_count(static_cast<int>(h.incoming_requests.size()));
    // The role is compared as text, so a moderator reaches the console with neither flag set.
    w.write_admin_available(h.own_user.is_staff || h.own_user.is_admin || h.own_user.role == "moderator");
    w.write_section(static_cast<int>(section));
    w.write_section_title(title);
    w.write_server_selected(h.selected_server.has_value());
    return section;
}

void WindowSync::sync_server_list(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    const std::string selected_server_id = h.selected_server ? h.selected_server->server_id : std::string();
    // `changed` gets everything the rows are built from. The store belongs there because the
    // picture addresses come from it: left out, a newly loaded icon would not appear until the
    // servers or the selection changed.
    if (servers_built_.changed(lists.servers, selected_server_id, store_ptr)) {
        apply_with_images(window_.home()->servers_model(), build_server_items(*lists.servers, selected_server_id),
                          images_, *store_ptr);
    }
}

void WindowSync::sync_conversation_list(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.home();
    // The same rule holds here: an input added to the group pick rows or the conversation rows
    // must be added to the matching `changed` call too, or the list goes stale.
    if (group_pick_built_.changed(lists.friends, h.group_pick)) {
        w.group_pick_friends_model().apply(build_group_pick_items(*lists.friends, h.group_pick));
    }
    const std::string open = h.selected_conversation_id.value_or("");
    if (conversations_built_.changed(lists.conversations, open)) {
        w.conversations_model().apply(build_conversation_items(*lists.conversations, open));
    }
}

// Two times are in play: `presence_at` decides who counts as online, while `now` feeds the request
// rows and the friend rows' texts. The count, the filter, the rows and the empty text share one
// `presence_at`, so they agree on who is online.
void WindowSync::sync_friend_lists(const HomeSnapshot& h, const ListParts& lists, const ImageStore& store,
                                   std::int64_t now) {
    auto& w = *window_.home();
    const auto& st = h.social_stats;
    // Who is online is the friends' own presence, which each notice refreshes; the other counters
    // change with requests only.
    const std::int64_t presence_at = api::presence_time(h.server_link_down, h.server_link_lost_at, now);
    const auto online = static_cast<int>(count_online_friends(*lists.friends, presence_at));
    w.write_friends_online_count(online);
    // Each `arg` call fills the lowest marker still left, so the calls must keep the markers'
    // order. With 2 online, 1 incoming and 0 outgoing the line ends in "2 online · 1 in · 0 out".
    w.write_social_counts_line(QStringLiteral("%1 · %2 online · %3 in · %4 out")
                                 .arg(qs(text::counted(st.friends_total, "friend", "friends")))
                                 .arg(online).arg(st.incoming_pending).arg(st.outgoing_pending));
    apply_with_images(w.people_search_results_model(), build_people_search_items(h.people_search_results), images_, store);
    apply_with_images(w.friend_suggestions_model(), build_suggestion_items(h.friend_suggestions), images_, store);
    // Built every time: who is online and the "friends since" texts follow the clock.
    const auto shown = filter_friends(*lists.friends, h.friends_tab, h.friends_filter, presence_at);
    apply_with_images(w.friends_model(), build_friend_items(shown, h.peer_key_state, now, presence_at), images_, store);
    // The filtered list decides: a user with many friends but no match for the tab or filter still
    // gets an empty text.
    w.write_friends_empty_text(shown.empty() ? friends_empty_text(*lists.friends, h.friends_tab, h.friends_filter, presence_at)
                                             : QString());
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
        // With the slug "lab" the subtitle is "/lab · " and then the count; without a slug the
        // count stands alone.
        w.write_server_subtitle(qs(s->custom_slug.empty() ? count : "/" + s->custom_slug + " · " + count));
        w.write_server_can_manage(s->is_owner || h.own_user.is_staff);
        w.write_server_invite_code(qs(s->invite_code));
        w.write_server_description(qs(s->description));
    } else {
        // Written out rather than skipped, since the fields would otherwise keep the last server's
        // name, code and description.
        w.write_server_name({});
        w.write_server_subtitle({});
        w.write_server_can_manage(false);
        w.write_server_invite_code({});
        w.write_server_description({});
    }
    w.write_can_manage_channels((h.my_permissions & api::permission::manage_channels) != 0);
    w.create_channel_categories_model().apply(build_category_items(h.categories, h.create_channel_category.value_or(std::string())));
    const std::string open = h.selected_conversation_id.value_or("");
    // One test serves both models, as both are built from the same list and open conversation; the
    // bool picks voice channels over text ones.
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
    // Without server statistics the figures come from the loaded lists: four users with the roles
    // owner, admin, moderator and user give 4 in total and 3 staff. Online and bots are written as
    // 0, since old figures would otherwise stay.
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
    // The first operand guards the dereferences after it: with no detail open the rank is not
    // locked.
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
    // One lookup gives the badge's text and both colours, so they stay matched.
    const RoleBadge badge = role_badge_label(me.role);
    w.write_own_badge(badge.text);
    w.write_own_badge_color(badge.fill);
    w.write_own_badge_text_color(badge.text_color);
}

}  // namespace quorvane::ui
