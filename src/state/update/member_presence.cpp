#include "state/update/member_presence.hpp"

#include <algorithm>

#include "state/jobs/servers.hpp"
#include "state/update/area.hpp"

namespace quorvane::update {

namespace {

Effect look_up(AppState& state, std::vector<std::string> ids) {
    auto& s = state.servers;
    std::erase_if(ids, [&](const std::string& id) { return id.empty() || s.presence_asked.contains(id); });
    if (ids.empty() || !s.selected_server_id || !state.connection.client) return Effect::none();
    s.presence_asked.insert(ids.begin(), ids.end());
    return Effect::task(ServersJob{job::LookUpPresence{state.connection.client, *s.selected_server_id, std::move(ids)}});
}

void remember(ServersState& s, const std::string& id, std::int64_t last_seen) {
    const auto [at, fresh] = s.presence_cache.insert_or_assign(id, last_seen);
    if (!fresh) return;
    s.presence_order.push_back(id);
    while (s.presence_order.size() > presence_cache_limit) {
        s.presence_cache.erase(s.presence_order.front());
        s.presence_order.pop_front();
    }
}

}  // namespace

void follow_member_list(ServersState& s) {
    if (s.member_times.list == s.members.block()) return;
    const std::vector<api::Member>& rows = s.members.rows();
    const MemberTimes before = std::move(s.member_times);
    const MemberPlaces places_before = std::move(s.member_places);
    const std::vector<api::Member>& rows_before = *before.list;
    MemberPlaces places = member_places_for(rows.size());
    // Last-seen times only grow: whichever source knows the latest is right.
    std::vector<std::int64_t> seen;
    seen.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const api::Member& m = rows[i];
        const std::size_t hash = member_id_hash(m.user_id);
        std::int64_t t = m.last_seen_at;
        if (const auto at = find_member_place(places_before, rows_before, m.user_id, hash); at < before.last_seen.size())
            t = std::max(t, before.last_seen[at]);
        seen.push_back(t);
        add_member_place(places, rows, static_cast<std::uint32_t>(i), hash);
    }
    // The cache's times, looked for from the cache's side: it holds a bounded number of users,
    // the list may hold many more. A row whose id an earlier row has is looked for on its own.
    for (const auto& [id, t] : s.presence_cache)
        if (const auto at = find_member_place(places, rows, id); at != no_member_place) seen[at] = std::max(seen[at], t);
    for (const std::uint32_t r : places.repeats)
        if (const auto at = s.presence_cache.find(rows[r].user_id); at != s.presence_cache.end())
            seen[r] = std::max(seen[r], at->second);
    s.member_places = std::move(places);
    s.member_times = {s.members.block(), SharedColumn<std::int64_t>(seen)};
}

std::int64_t member_last_seen(const ServersState& s, std::string_view user_id) {
    if (s.member_times.list != s.members.block()) {
        const auto m = std::ranges::find(s.members, user_id, &api::Member::user_id);
        return m == s.members.end() ? 0 : m->last_seen_at;
    }
    const auto at = find_member_place(s.member_places, s.members.rows(), user_id);
    return at == no_member_place ? 0 : s.member_times.last_seen[at];
}

Effect members_in_view(AppState& state, const std::string& user_ids) {
    auto& s = state.servers;
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < user_ids.size() && rows.size() < members_in_view_limit;) {
        const auto end = std::min(user_ids.find('\n', at), user_ids.size());
        if (end > at) rows.emplace_back(user_ids.substr(at, end - at));
        at = end + 1;
    }
    s.members_in_view = rows;
    std::erase_if(rows, [&](const std::string& id) { return s.presence_cache.contains(id); });
    return look_up(state, std::move(rows));
}

Effect member_presence_noticed(AppState& state, const msg::MemberPresenceNoticed& m) {
    auto& s = state.servers;
    if (s.selected_server_id != m.server_id) return Effect::none();
    if (m.user_id.empty()) return look_up(state, s.members_in_view);
    // Only a member of the list is worth a request; one out of view is looked up again, since
    // the column would show what it holds of them when they come into view.
    follow_member_list(s);
    if (find_member_place(s.member_places, s.members.rows(), m.user_id) == no_member_place) return Effect::none();
    return look_up(state, {m.user_id});
}

Effect member_presence_looked(AppState& state, msg::MemberPresenceLooked m) {
    auto& s = state.servers;
    for (const auto& [id, seen] : m.last_seen) s.presence_asked.erase(id);
    if (s.selected_server_id != m.server_id) return Effect::none();
    follow_member_list(s);
    // Each time goes into the cache and beside its member: a changed time copies one chunk of
    // times, an unchanged one nothing.
    for (const auto& [id, seen] : m.last_seen) {
        remember(s, id, seen);
        if (const auto at = find_member_place(s.member_places, s.members.rows(), id); at != no_member_place)
            s.member_times.last_seen.set(at, seen);
    }
    return Effect::none();
}

void forget_rows_in_view(ServersState& s) {
    s.members_in_view.clear();
    s.presence_asked.clear();
}

}  // namespace quorvane::update
