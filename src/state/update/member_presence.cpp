#include "state/update/member_presence.hpp"

#include <algorithm>
#include <unordered_map>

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
    // the cache would show what it holds of them when they come into view.
    const bool member = std::ranges::any_of(s.members.rows(), [&](const api::Member& x) { return x.user_id == m.user_id; });
    if (!member) return Effect::none();
    return look_up(state, {m.user_id});
}

Effect member_presence_looked(AppState& state, msg::MemberPresenceLooked m) {
    auto& s = state.servers;
    for (const auto& [id, seen] : m.last_seen) s.presence_asked.erase(id);
    if (s.selected_server_id != m.server_id) return Effect::none();
    std::unordered_map<std::string_view, std::int64_t> looked;
    for (const auto& [id, seen] : m.last_seen) {
        remember(s, id, seen);
        looked.emplace(id, seen);
    }
    // Only when a time changed does the list get a new block; most refreshes change nothing.
    const bool changed = std::ranges::any_of(s.members.rows(), [&](const api::Member& x) {
        const auto at = looked.find(x.user_id);
        return at != looked.end() && at->second != x.last_seen_at;
    });
    if (!changed) return Effect::none();
    s.members.change([&](std::vector<api::Member>& rows) {
        for (auto& x : rows)
            if (const auto at = looked.find(x.user_id); at != looked.end()) x.last_seen_at = at->second;
    });
    return Effect::none();
}

void fill_presence(const ServersState& s, std::vector<api::Member>& members) {
    if (s.presence_cache.empty()) return;
    for (auto& m : members)
        if (const auto at = s.presence_cache.find(m.user_id); at != s.presence_cache.end()) m.last_seen_at = at->second;
}

void forget_rows_in_view(ServersState& s) {
    s.members_in_view.clear();
    s.presence_asked.clear();
}

}  // namespace quorvane::update
