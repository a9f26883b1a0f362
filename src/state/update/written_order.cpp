#include "state/update/written_order.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <string>

#include "crypto/payload.hpp"

namespace quorvane::update {

namespace {

// The latest time a message before `at` shows, of those the sender had seen (stored by `seen`, or
// all of them when it is not known).
std::int64_t seen_bound(const std::vector<api::Message>& page, std::size_t at, std::optional<std::int64_t> seen) {
    std::int64_t bound = INT64_MIN;
    for (std::size_t i = 0; i < at; ++i)
        if (!seen || stored_time(page[i]) <= *seen) bound = std::max(bound, page[i].sent_at);
    return bound;
}

}  // namespace

void place_by_written_time(std::vector<api::Message>& page) {
    bool moved = false;
    std::map<std::string, std::int64_t, std::less<>> author_shows;  // the time each author's last message shows
    for (std::size_t i = 0; i < page.size(); ++i) {
        auto& m = page[i];
        const auto previous = author_shows.find(m.author_id);
        if (m.written_at && !m.stored_at) {
            const std::int64_t written = *m.written_at, stored = m.sent_at;
            const bool fits = written <= stored && stored - written <= written_time_window_ms &&
                              (previous == author_shows.end() || written >= previous->second) &&
                              written >= seen_bound(page, i, m.seen_at);
            if (fits && written != stored) {
                m.stored_at = stored;
                m.sent_at = written;
                moved = true;
            }
        }
        if (previous == author_shows.end())
            author_shows.emplace(m.author_id, m.sent_at);
        else
            previous->second = m.sent_at;
    }
    if (moved) std::ranges::stable_sort(page, {}, &api::Message::sent_at);
}

void drop_repeated_copies(std::vector<api::Message>& page, std::span<const api::Message> shown) {
    std::set<std::pair<std::string, std::string>> copies;
    for (const auto& m : shown)
        if (m.copy_id) copies.emplace(m.author_id, *m.copy_id);
    std::erase_if(page, [&](const api::Message& m) { return m.copy_id && !copies.emplace(m.author_id, *m.copy_id).second; });
}

std::string message_mark(const api::Message& m) {
    if (m.copy_id)
        if (const auto mark = crypto::copy_mark(*m.copy_id)) return std::string(*mark);
    return crypto::text_mark(m.body);
}

std::optional<std::string> last_seen_mark(std::span<const api::Message> stored, std::span<const api::Message> live,
                                          std::string_view peer_id) {
    const api::Message* last = nullptr;
    for (const auto list : {stored, live})
        for (const auto& m : list)
            if (m.sealed && m.author_id == peer_id && (!last || m.sent_at >= last->sent_at)) last = &m;
    if (!last) return std::nullopt;
    return message_mark(*last);
}

std::int64_t oldest_stored_time(const std::vector<api::Message>& messages) {
    if (messages.empty()) return 0;
    return stored_time(*std::ranges::min_element(messages, {}, [](const api::Message& m) { return stored_time(m); }));
}

}  // namespace quorvane::update
