// Disappearing messages: in a conversation given a lifetime, the open conversation's messages
// older than it go. Only the author may delete a message, so the user's own are deleted on the
// backend, each asked once; the others' are hidden here, which is all this client can do.
#include <algorithm>
#include <limits>

#include "state/msg/messages.hpp"
#include "state/update/message_handlers.hpp"

namespace quorvane::update {

namespace {

constexpr auto max_ms = std::numeric_limits<std::int64_t>::max();
constexpr auto min_ms = std::numeric_limits<std::int64_t>::min();

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? max_ms : min_ms;
}

//! The open conversation's lifetime in milliseconds; none when it has none.
std::optional<std::int64_t> open_lifetime_ms(const AppState& state) {
    const auto& open = state.conversations.selected_conversation_id;
    if (!open) return std::nullopt;
    const auto& ttl = state.settings.chat_ttl_seconds;
    const auto it = ttl.find(*open);
    if (it == ttl.end() || it->second <= 0) return std::nullopt;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(it->second, std::int64_t{1000}, &ms)) return max_ms;
    return ms;
}

struct Expiry {
    std::int64_t now;
    std::int64_t lifetime;
    bool operator()(const api::Message& m) const { return !m.deleted && saturating_sub(now, m.sent_at) > lifetime; }
};

bool own(const AppState& state, const api::Message& m) {
    return state.connection.session && m.author_id == state.connection.session->user_id;
}

}  // namespace

void hide_expired_messages(AppState& state) {
    const auto lifetime = open_lifetime_ms(state);
    if (!lifetime) return;
    const Expiry expired{state.now.wall_ms, *lifetime};
    const auto hidden = [&](const api::Message& m) { return expired(m) && !own(state, m); };
    auto& c = state.conversations;
    const auto first = std::ranges::find_if(c.messages, hidden);
    // The messages after a hidden one no longer sit where the page has them.
    const auto at = static_cast<std::size_t>(first - c.messages.begin());
    c.page_intact = std::min(c.page_intact, at > c.older_count ? at - c.older_count : 0);
    if (at < c.older_count)
        c.older_count -= static_cast<std::size_t>(
            std::count_if(first, c.messages.begin() + static_cast<std::ptrdiff_t>(c.older_count), hidden));
    c.messages.erase(std::remove_if(first, c.messages.end(), hidden), c.messages.end());
}

std::vector<Effect> expire_messages(AppState& state) {
    hide_expired_messages(state);
    auto& c = state.conversations;
    auto& sent = c.expiry_deletes_sent;
    // Only ids still shown are remembered: the set stays as small as the list.
    std::erase_if(sent, [&](const std::string& id) { return std::ranges::find(c.messages, id, &api::Message::id) == c.messages.end(); });
    std::vector<Effect> deletes;
    const auto lifetime = open_lifetime_ms(state);
    if (!lifetime) return deletes;
    const Expiry expired{state.now.wall_ms, *lifetime};
    for (const auto& m : c.messages) {
        if (!expired(m) || !own(state, m) || !sent.insert(m.id).second) continue;
        deletes.push_back(emit_message(MessagesMsg{msg::DeleteMessage{m.id}}));
    }
    return deletes;
}

}  // namespace quorvane::update
