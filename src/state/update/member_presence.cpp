#include "state/update/member_presence.hpp"

#include <algorithm>

#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/outbox.hpp"
#include "state/update/people_presence.hpp"
#include "state/update/presence_look_ups.hpp"

namespace quorvane::update {

namespace {

bool is_own(const AppState& state, std::string_view user_id) {
    return state.connection.session && state.connection.session->user_id == user_id;
}

//! The signed-in user shows online in the column whatever came of them: this client is their sign of life.
MemberSeen as_shown(const AppState& state, std::string_view user_id, MemberSeen seen) {
    if (is_own(state, user_id)) seen.said = MemberSaid::online;
    return seen;
}

MemberSeen latest(const MemberSeen& kept, const MemberSeen& looked) {
    return looked.last_seen_at >= kept.last_seen_at ? looked : kept;
}

void remember(ServersState& s, const std::string& id, MemberSeen seen, MonoClock::time_point now) {
    const auto [at, fresh] = s.presence_cache.insert_or_assign(id, ServersState::LookedUp{seen, now});
    if (!fresh) return;
    s.presence_order.push_back(id);
    while (s.presence_order.size() > presence_cache_limit) {
        s.presence_cache.erase(s.presence_order.front());
        s.presence_order.pop_front();
    }
}

}  // namespace

void follow_member_list(AppState& state) {
    auto& s = state.servers;
    if (s.member_times.list == s.members.block()) return;
    const std::vector<api::Member>& rows = s.members.rows();
    const MemberTimes before = std::move(s.member_times);
    const MemberPlaces places_before = std::move(s.member_places);
    const std::vector<api::Member>& rows_before = *before.list;
    MemberPlaces places = member_places_for(rows.size());
    // Each member keeps the latest known of them, from the list there was or the cache (a
    // look-up over the list's word of the same time); the list's own time counts where later.
    std::vector<MemberSeen> seen;
    seen.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const api::Member& m = rows[i];
        const std::size_t hash = member_id_hash(m.user_id);
        MemberSeen known;
        if (const auto at = find_member_place(places_before, rows_before, m.user_id, hash); at < before.last_seen.size())
            known = before.last_seen[at];
        seen.push_back(known);
        add_member_place(places, rows, static_cast<std::uint32_t>(i), hash);
    }
    // The cache's, looked for from the cache's side: it holds a bounded number of users, the list
    // may hold many more. A row whose id an earlier row has is looked for on its own.
    for (const auto& [id, looked] : s.presence_cache)
        if (const auto at = find_member_place(places, rows, id); at != no_member_place) seen[at] = latest(seen[at], looked.seen);
    for (const std::uint32_t r : places.repeats)
        if (const auto at = s.presence_cache.find(rows[r].user_id); at != s.presence_cache.end())
            seen[r] = latest(seen[r], at->second.seen);
    for (std::size_t i = 0; i < rows.size(); ++i)
        seen[i] = as_shown(state, rows[i].user_id, with_list_time(seen[i], rows[i].last_seen_at));
    s.member_places = std::move(places);
    s.member_times = {s.members.block(), SharedColumn<MemberSeen>(seen)};
}

MemberSeen member_seen(const ServersState& s, std::string_view user_id) {
    if (s.member_times.list != s.members.block()) {
        const auto m = std::ranges::find(s.members, user_id, &api::Member::user_id);
        return m == s.members.end() ? MemberSeen{} : MemberSeen{m->last_seen_at};
    }
    const auto at = find_member_place(s.member_places, s.members.rows(), user_id);
    return at == no_member_place ? MemberSeen{} : s.member_times.last_seen[at];
}

Effect members_in_view(AppState& state, std::vector<std::string> user_ids) {
    auto& s = state.servers;
    if (user_ids.size() > members_in_view_limit) user_ids.resize(members_in_view_limit);
    s.members_in_view = user_ids;
    // A row whose presence came within the refresh period shows it; an older one is asked again.
    const auto now = state.now.mono;
    std::erase_if(user_ids, [&](const std::string& id) {
        const auto at = s.presence_cache.find(id);
        return at != s.presence_cache.end() && now - at->second.at < state.presence_refresh;
    });
    return look_up_presence(state, std::move(user_ids));
}

namespace {

// A name or picture told of a member goes to their rows at once, and to the authors shown.
void take_member_profile(AppState& state, std::size_t place, const msg::LookedUser& told) {
    auto& s = state.servers;
    const api::Member& member = s.members[place];
    if ((!told.display_name || *told.display_name == member.display_name) &&
        (!told.avatar_url || *told.avatar_url == member.avatar_image_url))
        return;
    s.members.edit([&](std::vector<api::Member>& rows) {
        for (auto& row : rows) {
            if (row.user_id != told.user_id) continue;
            if (told.display_name) row.display_name = *told.display_name;
            if (told.avatar_url) row.avatar_image_url = *told.avatar_url;
        }
    });
    follow_member_list(state);
    follow_author_names(state, state.conversations.messages);
}

}  // namespace

void take_member_profiles(AppState& state, const std::vector<msg::LookedUser>& users) {
    auto& s = state.servers;
    if (!s.selected_server_id || users.empty()) return;
    follow_member_list(state);
    for (const auto& u : users)
        if (const auto at = find_member_place(s.member_places, s.members.rows(), u.user_id); at != no_member_place)
            take_member_profile(state, at, u);
}

Effect member_presence_noticed(AppState& state, const msg::MemberPresenceNoticed& m) {
    auto& s = state.servers;
    if (s.selected_server_id.value_or("") != m.server_id) return Effect::none();
    if (m.user_id.empty()) {
        std::vector<std::string> ids = s.members_in_view;
        std::erase_if(ids, [&](const std::string& id) { return m.looked_up.contains(id); });
        return look_up_noticed(state, std::move(ids));
    }
    // Only a user some row shows is worth a request; a member out of view is looked up again,
    // since the column would show what it holds of them when they come into view.
    std::size_t place = no_member_place;
    if (s.selected_server_id) {
        follow_member_list(state);
        place = find_member_place(s.member_places, s.members.rows(), m.user_id);
    }
    const bool shown = shows_person(state, m.user_id);
    if (place == no_member_place && !shown) return Effect::none();
    // A notice without a name may be a renaming, which no frame of the server tells: a row in
    // view has the list read again at its next period (a friend's name comes with their list).
    const bool in_view = std::ranges::find(s.members_in_view, m.user_id) != s.members_in_view.end();
    const bool a_friend = std::ranges::any_of(state.friends.friends, [&](const auto& f) { return f.user_id == m.user_id; });
    if (!m.display_name && place != no_member_place && in_view && !a_friend) s.untold_members->mark(m.server_id);
    // A name or picture the notice brings goes to the user's rows at once.
    const msg::LookedUser told{m.user_id, {}, 0, m.display_name, m.avatar_key};
    if (place != no_member_place) take_member_profile(state, place, told);
    Effect people = shown ? follow_person(state, told) : Effect::none();
    Effect pictures = m.avatar_key && !m.avatar_key->empty() ? fetch_missing_images(state, {*m.avatar_key}) : Effect::none();
    return Effect::batch({look_up_noticed(state, {m.user_id}), std::move(people), std::move(pictures)});
}

Effect member_presence_looked(AppState& state, msg::MemberPresenceLooked m) {
    auto& s = state.servers;
    std::vector<std::string> again;
    std::vector<std::string> asked;
    asked.reserve(m.seen.size() + m.unanswered.size());
    for (const auto& [id, seen] : m.seen) asked.push_back(id);
    asked.insert(asked.end(), m.unanswered.begin(), m.unanswered.end());
    for (const auto& id : asked) {
        s.presence_asked.erase(id);
        if (s.presence_asked_again.erase(id) != 0) again.push_back(id);
    }
    Effect people = follow_looked_people(state, m.users);
    if (s.selected_server_id.value_or("") != m.server_id) return people;
    if (!s.selected_server_id) return Effect::batch({std::move(people), look_up_presence(state, std::move(again))});
    follow_member_list(state);
    // Each answer goes into the cache and beside its member: a change copies one chunk of the
    // column, none nothing.
    const auto now = state.now.mono;
    for (const auto& [id, seen] : m.seen) {
        remember(s, id, seen, now);
        if (const auto at = find_member_place(s.member_places, s.members.rows(), id); at != no_member_place)
            s.member_times.last_seen.set(at, as_shown(state, id, seen));
    }
    std::vector<std::string> pictures;
    for (const auto& u : m.users) {
        const auto at = find_member_place(s.member_places, s.members.rows(), u.user_id);
        if (at == no_member_place) continue;
        take_member_profile(state, at, u);
        if (u.avatar_url && !u.avatar_url->empty()) pictures.push_back(*u.avatar_url);
    }
    return Effect::batch({std::move(people), fetch_missing_images(state, std::move(pictures)), look_up_presence(state, std::move(again))});
}

void forget_rows_in_view(ServersState& s) {
    s.members_in_view.clear();
    s.presence_asked.clear();
    s.presence_asked_again.clear();
}

}  // namespace quorvane::update
