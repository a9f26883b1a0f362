#include "state/update/written_order.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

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

// The marks of a page's messages, taken when a late copy first needs them.
class PageMarks {
public:
    explicit PageMarks(const std::vector<api::Message>& page) : page_(page) {}
    //! The mark a message is known by (`message_mark`).
    const std::string& known(std::size_t i) {
        fill();
        return known_[i];
    }
    //! The mark its copy id carries, when the text it shows is the one that mark was made of
    //! (or it was edited since): none for a copy of an earlier version or one that misstates it.
    const std::optional<std::string>& own(std::size_t i) {
        fill();
        return own_[i];
    }

private:
    void fill() {
        if (!known_.empty() || page_.empty()) return;
        for (const auto& m : page_) {
            std::string shown = crypto::text_mark(m.body);
            own_.emplace_back();
            // The mark views the copy id, so it must be the message's own string, not a temporary.
            if (const auto mark = m.copy_id ? crypto::copy_mark(*m.copy_id) : std::nullopt) {
                if (m.edited || *mark == shown) own_.back() = std::string(*mark);
                shown = *mark;
            }
            known_.push_back(std::move(shown));
        }
    }
    const std::vector<api::Message>& page_;
    std::vector<std::string> known_;
    std::vector<std::optional<std::string>> own_;
};

// Whether every message of another author before `at` that the late copy there would show above
// (one shown after `written`) attests having seen it: the last message of the copy's author that
// its writer says it had seen is this copy or one of that author's written after it (later on
// the page), and no message of the author before the attesting one has that mark (that one
// would be the message it saw). The other side's own word is what the sender cannot forge.
bool attested_by_those_it_passes(const std::vector<api::Message>& page, std::size_t at, std::int64_t written,
                                 PageMarks& marks) {
    const auto& late = page[at];
    for (std::size_t j = 0; j < at; ++j) {
        const auto& answer = page[j];
        if (answer.author_id == late.author_id || answer.sent_at <= written) continue;
        if (!answer.seen_mark) return false;
        const auto names = [&](std::size_t k) { return page[k].author_id == late.author_id && marks.own(k) == answer.seen_mark; };
        bool seen = false;
        for (std::size_t k = at; k < page.size() && !seen; ++k) seen = names(k);
        if (!seen) return false;
        for (std::size_t k = 0; k < j; ++k)
            if (page[k].author_id == late.author_id && marks.known(k) == *answer.seen_mark) return false;
    }
    return true;
}

}  // namespace

void place_by_written_time(std::vector<api::Message>& page) {
    bool moved = false;
    PageMarks marks(page);
    std::map<std::string, std::int64_t, std::less<>> author_shows;  // the time each author's last message shows
    for (std::size_t i = 0; i < page.size(); ++i) {
        auto& m = page[i];
        const auto previous = author_shows.find(m.author_id);
        if (m.written_at && !m.stored_at) {
            const std::int64_t written = *m.written_at, stored = m.sent_at;
            const bool fits = written <= stored && stored - written <= written_time_window_ms &&
                              (previous == author_shows.end() || written >= previous->second) &&
                              written >= seen_bound(page, i, m.seen_at) &&
                              attested_by_those_it_passes(page, i, written, marks);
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
