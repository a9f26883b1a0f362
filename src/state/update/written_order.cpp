#include "state/update/written_order.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace quorvane::update {

void place_by_written_time(std::vector<api::Message>& page) {
    bool moved = false;
    std::map<std::string, std::int64_t, std::less<>> author_shows;  // the time each author's last message shows
    for (auto& m : page) {
        const auto previous = author_shows.find(m.author_id);
        if (m.written_at && !m.stored_at) {
            const std::int64_t written = *m.written_at, stored = m.sent_at;
            const bool fits = written <= stored && stored - written <= written_time_window_ms &&
                              (previous == author_shows.end() || written >= previous->second);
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

std::int64_t oldest_stored_time(const std::vector<api::Message>& messages) {
    if (messages.empty()) return 0;
    return stored_time(*std::ranges::min_element(messages, {}, [](const api::Message& m) { return stored_time(m); }));
}

}  // namespace quorvane::update
