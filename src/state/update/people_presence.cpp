#include "state/update/people_presence.hpp"

#include <algorithm>

#include "state/update/friends_lists.hpp"

namespace quorvane::update {

namespace {

// The rows of one person that the answer changes; whether any did.
template <class Row>
bool take_profile(Row& row, const msg::LookedUser& u) {
    const Row before = row;
    if (u.display_name) row.display_name = *u.display_name;
    if (u.avatar_url) row.avatar_image_url = *u.avatar_url;
    if (u.status_message) row.status_message = *u.status_message;
    return row != before;
}

// A direct conversation is titled by its peer's name.
void retitle_direct(ConversationsState& c, const msg::LookedUser& u) {
    if (!u.display_name) return;
    for (auto& conv : c.conversations)
        if (conv.kind == "direct" && !conv.is_support && conv.peer_user_id == u.user_id) conv.title = *u.display_name;
}

// The friends with what came of them; none when nothing changed.
std::optional<std::vector<api::Friend>> friends_after(const FriendsState& f, const std::vector<msg::LookedUser>& users,
                                                      bool with_presence) {
    std::optional<std::vector<api::Friend>> out;
    for (const auto& u : users) {
        const auto at = std::ranges::find(f.friends, u.user_id, &api::Friend::user_id);
        if (at == f.friends.end()) continue;
        api::Friend row = *at;
        bool changed = take_profile(row, u);
        // A key published since the friends list was read: copies for them can be sealed.
        if (u.public_key && *u.public_key != row.public_key) {
            row.public_key = *u.public_key;
            changed = true;
        }
        if (with_presence && (row.presence != u.presence || row.last_seen_at != u.last_seen_at)) {
            row.presence = u.presence;
            row.last_seen_at = u.last_seen_at;
            changed = true;
        }
        if (!changed) continue;
        if (!out) out = f.friends;
        *std::ranges::find(*out, u.user_id, &api::Friend::user_id) = std::move(row);
    }
    return out;
}

Effect follow(AppState& state, const std::vector<msg::LookedUser>& users, bool with_presence) {
    auto& f = state.friends;
    for (const auto& u : users) {
        for (auto& r : f.people_results) {
            if (r.user_id != u.user_id) continue;
            take_profile(r, u);
            if (with_presence) r.presence = u.presence;
        }
        for (auto& s : f.suggestions) {
            if (s.user_id != u.user_id) continue;
            take_profile(s, u);
            if (with_presence) s.presence = u.presence.empty() ? std::string("offline") : u.presence;
        }
        retitle_direct(state.conversations, u);
    }
    // A friend's change goes through what a delivery of the list does: pictures fetched, the
    // direct conversation of one who came online, the link of one who left.
    if (auto friends = friends_after(f, users, with_presence)) return friends_loaded(state, msg::FriendsLoaded{std::move(*friends)});
    return Effect::none();
}

}  // namespace

bool shows_person(const AppState& state, std::string_view user_id) {
    const auto& f = state.friends;
    const auto& c = state.conversations;
    return std::ranges::find(f.friends, user_id, &api::Friend::user_id) != f.friends.end() ||
           std::ranges::find(f.people_results, user_id, &api::PeopleSearchResult::user_id) != f.people_results.end() ||
           std::ranges::find(f.suggestions, user_id, &api::FriendSuggestion::user_id) != f.suggestions.end() ||
           (c.selected_conversation_kind == "direct" && c.selected_peer_user_id == user_id);
}

void retitle_direct_conversations(ConversationsState& c, const std::vector<msg::LookedUser>& users) {
    for (const auto& u : users) retitle_direct(c, u);
}

Effect follow_person(AppState& state, const msg::LookedUser& told) { return follow(state, {told}, false); }

Effect follow_looked_people(AppState& state, const std::vector<msg::LookedUser>& users) {
    return follow(state, users, true);
}

}  // namespace quorvane::update
