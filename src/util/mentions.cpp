/*
 * Searches a lower-cased copy of the text for "@" followed by a candidate name, with "everyone"
 * added to the candidates on each call. The yes-or-no questions are answered from the spans that
 * this search returns. The composer functions work apart from it: suggestions and insertion both
 * start from the last "@" in the text, so they agree on which part is being typed.
 */
#include "util/mentions.hpp"

#include <algorithm>
#include <unicode/uchar.h>

#include "util/text.hpp"

namespace quorvane::mentions {

namespace {

constexpr std::size_t max_query_chars = 24;

//! The scalar that ends just before byte `at`.
char32_t scalar_before(std::string_view text, std::size_t at) {
    // Steps back over continuation bytes (10xxxxxx), looking at four bytes at most. `at` must be
    // above 0. For "é@" and `at` 2, byte 1 is a continuation, so decoding starts at byte 0 and
    // gives "é".
    std::size_t begin = at - 1;
    while (begin > 0 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80 && at - begin < 4) --begin;
    std::size_t pos = begin;
    return text::next_scalar(text, pos);
}

struct Candidate {
    std::string lower;
    std::string name;
};

void add_mention_name(std::vector<Candidate>& list, std::string_view name) {
    std::string lower = text::to_lower(name);
    if (lower.empty()) return;
    // Names that differ only by case count as one, and the first spelling is the one reported.
    if (std::ranges::any_of(list, [&](const Candidate& c) { return c.lower == lower; })) return;
    list.push_back({std::move(lower), std::string(name)});
}

// Keeps "@ann" from matching inside "@anna": after the name the text must end or go on with a
// non-word character.
bool name_ends_at(std::string_view lower_text, std::size_t end) {
    if (end >= lower_text.size()) return true;
    std::size_t pos = end;
    return !is_word_char(text::next_scalar(lower_text, pos));
}

}  // namespace

bool is_word_char(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    return c == U'_' || u_hasBinaryProperty(u, UCHAR_ALPHABETIC) != 0 ||
           u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_mention_boundary(std::string_view text, std::size_t at) {
    return at == 0 || !is_word_char(scalar_before(text, at));
}

std::vector<MentionSpan> find_mentions(std::string_view text, std::span<const std::string> names) {
    std::vector<Candidate> candidates;
    for (const auto& n : names) add_mention_name(candidates, n);
    // Added last, so a passed-in "Everyone" keeps its own spelling; its span is flagged as
    // everyone either way.
    add_mention_name(candidates, "everyone");
    // Longest first, because the search below takes the first candidate that fits: with "ann" and
    // "ann lee", the text "@ann lee" must give the longer name.
    std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) {
        return text::scalar_count(a.lower) > text::scalar_count(b.lower);
    });

    // Lower-casing can change byte lengths ("İ" grows from two bytes to three), so the spans'
    // indexes must not be applied to the original text.
    const std::string lower = text::to_lower(text);
    std::vector<MentionSpan> spans;
    std::size_t pos = 0;
    while (pos < lower.size()) {
        if (lower[pos] != '@' || !is_mention_boundary(lower, pos)) {
            ++pos;
            continue;
        }
        const std::string_view after = std::string_view(lower).substr(pos + 1);
        const auto match = std::ranges::find_if(candidates, [&](const Candidate& c) {
            return after.starts_with(c.lower) && name_ends_at(lower, pos + 1 + c.lower.size());
        });
        if (match == candidates.end()) {
            ++pos;
            continue;
        }
        const std::size_t end = pos + 1 + match->lower.size();
        spans.push_back({match->name, pos, end, match->lower == "everyone"});
        // Resumes after the name, so spans never overlap and come out in text order.
        pos = end;
    }
    return spans;
}

bool mentions_everyone(std::string_view text) {
    return std::ranges::any_of(find_mentions(text, {}), &MentionSpan::everyone);
}

bool mentions_any_of(std::string_view text, std::span<const std::string> names) {
    if (names.empty()) return false;
    for (const auto& span : find_mentions(text, names)) {
        // A span flagged as everyone is passed over even when `names` itself holds "everyone".
        if (span.everyone) continue;
        const std::string lower = text::to_lower(span.name);
        if (std::ranges::find(names, lower) != names.end()) return true;
    }
    return false;
}

bool match_mentioned_members(std::string_view text, std::span<const std::string> names) {
    std::vector<std::string> lower;
    lower.reserve(names.size());
    for (const auto& n : names) lower.push_back(text::to_lower(n));
    return mentions_any_of(text, lower);
}

std::optional<MentionQuery> mention_query_at_end(std::string_view text) {
    // Only the last "@" counts, and it must stand at a boundary: "a@b" gives nothing. The query
    // may hold spaces, so a name of several words can be typed, but a line feed or more than 24
    // characters ends it.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos || !is_mention_boundary(text, at)) return std::nullopt;
    const std::string_view query = text.substr(at + 1);
    if (query.find('\n') != std::string_view::npos || text::scalar_count(query) > max_query_chars) return std::nullopt;
    return MentionQuery{at, std::string(query)};
}

std::vector<std::string> mention_suggestions(std::string_view text, std::span<const std::string> candidates,
                                             std::size_t limit) {
    const auto q = mention_query_at_end(text);
    if (!q) return {};
    const std::string query = text::to_lower(q->query);
    std::vector<std::pair<std::string, std::string>> taken;  // (lower-cased, as written)
    for (const auto& c : candidates) {
        const std::string_view name = text::trim(c);
        if (name.empty()) continue;
        std::string lower = text::to_lower(name);
        // Right after a bare "@" the query is empty and every name that isn't blank qualifies.
        if (!query.empty() && !lower.starts_with(query)) continue;
        if (std::ranges::any_of(taken, [&](const auto& t) { return t.first == lower; })) continue;
        taken.emplace_back(std::move(lower), std::string(name));
    }
    std::ranges::stable_sort(taken, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& t : taken) {
        if (out.size() == limit) break;
        out.push_back(std::move(t.second));
    }
    return out;
}

std::string insert_mention(std::string_view text, std::string_view name) {
    std::string out;
    if (const auto q = mention_query_at_end(text)) {
        // Drops the "@" and what was typed after it: "hi @an" with "Ann" becomes "hi @Ann ".
        // Without a query the name is appended, after a space if needed: "hi" also becomes "hi
        // @Ann ".
        out.append(text.substr(0, q->at));
    } else {
        out.append(text);
        if (!out.empty() && !text::is_white_space(scalar_before(out, out.size()))) out.push_back(' ');
    }
    out.push_back('@');
    out.append(name);
    out.push_back(' ');
    return out;
}

std::string flatten_newlines(std::string_view text, std::size_t max) {
    std::string flat(text);
    std::ranges::replace(flat, '\n', ' ');
    if (text::scalar_count(flat) <= max) return flat;
    std::string out;
    std::size_t pos = 0;
    // Leaves one place for the "…": with `max` 5, "abcdef" is copied for n = 0 to 3 and gives
    // "abcd…".
    for (std::size_t n = 0; n + 1 < max && pos < flat.size(); ++n) text::append_utf8(out, text::next_scalar(flat, pos));
    out.append("…");
    return out;
}

}  // namespace quorvane::mentions
