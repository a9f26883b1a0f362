/*
 * Finds "@name" mentions in message text, and helps the composer suggest and insert them. Names
 * are compared in lower case. find_mentions does the scanning, and the two yes-or-no questions are
 * built on it; mention_query_at_end finds the unfinished mention being typed, which the
 * suggestions and the insertion share. All of them use the same boundary rule, so an "@" inside a
 * word such as "ann@home" starts no mention.
 */
#include "state/rules/mentions.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace quorvane::rules {

namespace {

// Word characters: letters and digits of any script, and "_". Outside ASCII, everything that is
// not white space, punctuation or a symbol block counts as a letter.
bool is_word_char(char32_t c) {
    // ASCII is settled here, so the tests below see only characters from U+0080 up.
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (text::is_white_space(c)) return false;
    if (c <= 0xBF || c == 0xD7 || c == 0xF7) return false;                  // Latin-1 signs
    if (c >= 0x2000 && c <= 0x2BFF) return false;                           // punctuation, symbols, arrows
    if (c >= 0x3000 && c <= 0x303F) return false;                           // CJK punctuation
    if (c >= 0xFE00 && c <= 0xFE0F) return false;                           // variation selectors
    if (c >= 0xFF00 && c <= 0xFF0F) return false;                           // full-width punctuation
    if (c >= 0x1F000 && c <= 0x1FAFF) return false;                         // emoji and pictographs
    return c != 0xFFFD;
}

// The scalar that ends just before `at`.
char32_t scalar_before(std::string_view text, std::size_t at) {
    std::size_t start = at;
    // Steps back one byte at least, then on over UTF-8 continuation bytes (10xxxxxx) to the lead
    // byte. `at` must be greater than 0; is_mention_boundary tests for that first.
    do --start;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    std::size_t pos = start;
    return text::next_scalar(text, pos);
}

struct Candidate {
    std::string lower;
    std::string name;
    std::size_t length = 0;  // characters of `lower`
};

// The names to look for, lower-cased, without empty ones or repeats, and with "everyone" always
// among them. Of names that differ only in case the first spelling is kept.
std::vector<Candidate> candidates_of(const std::vector<std::string>& names) {
    std::vector<Candidate> out;
    auto add = [&](std::string_view name) {
        std::string lower = text::to_lower(name);
        if (lower.empty()) return;
        if (std::ranges::any_of(out, [&](const Candidate& c) { return c.lower == lower; })) return;
        const std::size_t length = text::scalar_count(lower);
        out.push_back({std::move(lower), std::string(name), length});
    };
    for (const auto& n : names) add(n);
    add("everyone");
    // Longest first, so that with "Ann" and "Ann Lee" both known, "@ann lee" matches the whole
    // name rather than stopping at "Ann".
    std::ranges::stable_sort(out, [](const Candidate& a, const Candidate& b) { return a.length > b.length; });
    return out;
}

}  // namespace

bool is_mention_boundary(std::string_view text, std::size_t at) {
    return at == 0 || !is_word_char(scalar_before(text, at));
}

std::vector<MentionSpan> find_mentions(std::string_view text, const std::vector<std::string>& names) {
    const auto candidates = candidates_of(names);
    const std::string lower = text::to_lower(text);
    std::vector<MentionSpan> spans;
    std::size_t pos = 0;
    while (pos < lower.size()) {
        if (lower[pos] != '@' || !is_mention_boundary(lower, pos)) {
            ++pos;
            continue;
        }
        const std::string_view rest = std::string_view(lower).substr(pos + 1);
        const Candidate* hit = nullptr;
        for (const auto& c : candidates) {
            if (!rest.starts_with(c.lower)) continue;
            std::size_t after = c.lower.size();
            // The name must end where the word ends: "@anna" is no mention of "Ann". The search
            // then goes on to the shorter names. `after` is a local copy, so next_scalar may move
            // it freely.
            if (after < rest.size() && is_word_char(text::next_scalar(rest, after))) continue;
            hit = &c;
            break;
        }
        if (!hit) {
            ++pos;
            continue;
        }
        const std::size_t end = pos + 1 + hit->lower.size();
        spans.push_back({hit->name, pos, end, hit->lower == "everyone"});
        // Continues behind the mention, so spans never overlap and come out in text order.
        pos = end;
    }
    return spans;
}

bool mentions_everyone(std::string_view text) {
    // No names are needed, as candidates_of adds "everyone" itself.
    return std::ranges::any_of(find_mentions(text, {}), [](const MentionSpan& s) { return s.everyone; });
}

bool match_mentioned_members(std::string_view text, const std::vector<std::string>& names) {
    if (names.empty()) return false;
    std::vector<std::string> lower;
    for (const auto& n : names) lower.push_back(text::to_lower(n));
    for (const auto& span : find_mentions(text, lower)) {
        // An "@everyone" is not a mention of a particular member, even if one of `names` is
        // spelled that way.
        if (span.everyone) continue;
        if (std::ranges::find(lower, text::to_lower(span.name)) != lower.end()) return true;
    }
    return false;
}

std::optional<MentionQuery> mention_query_at_end(std::string_view text) {
    const auto at = text.rfind('@');
    // Only the last "@" is looked at. If it stands inside a word there is no query, even when an
    // earlier "@" would have begun one.
    if (at == std::string_view::npos || !is_mention_boundary(text, at)) return std::nullopt;
    const std::string_view query = text.substr(at + 1);
    // A line break or more than 24 characters after the "@" means the user has moved on to
    // ordinary text. Spaces are allowed, so names of several words can be typed.
    if (query.find('\n') != std::string_view::npos || text::scalar_count(query) > 24) return std::nullopt;
    return MentionQuery{at, std::string(query)};
}

std::vector<std::string> mention_suggestions(std::string_view text, const std::vector<std::string>& candidates,
                                             std::size_t limit) {
    const auto query = mention_query_at_end(text);
    if (!query) return {};
    const std::string q = text::to_lower(query->query);
    std::vector<std::pair<std::string, std::string>> taken;  // lower-cased, as given
    for (const auto& c : candidates) {
        const std::string_view name = text::trim(c);
        if (name.empty()) continue;
        std::string lower = text::to_lower(name);
        // Right after a bare "@" the query is empty and each candidate fits; after "@an" only
        // names beginning with "an" do.
        if (!q.empty() && !lower.starts_with(q)) continue;
        if (std::ranges::any_of(taken, [&](const auto& t) { return t.first == lower; })) continue;
        taken.emplace_back(std::move(lower), std::string(name));
    }
    std::ranges::stable_sort(taken, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& t : taken) {
        // The cut comes after sorting, so the limit keeps the first names in order of their
        // lower-cased form, not the first ones given.
        if (out.size() == limit) break;
        out.push_back(std::move(t.second));
    }
    return out;
}

std::string insert_mention(std::string_view text, std::string_view name) {
    if (const auto query = mention_query_at_end(text)) {
        // Replaces the unfinished mention up to the end of the text: "hi @an" with "Ann" becomes
        // "hi @Ann ".
        return std::string(text.substr(0, query->at)) + "@" + std::string(name) + " ";
    }
    std::string out(text);
    // Adds a space only where the text does not already end in white space. Without it the "@"
    // would follow a word character and not count as a mention.
    if (!out.empty() && text::trim_end(out).size() == out.size()) out += ' ';
    return out + "@" + std::string(name) + " ";
}

std::string flatten_newlines(std::string_view text, std::size_t max) {
    std::string flat(text);
    std::ranges::replace(flat, '\n', ' ');
    if (text::scalar_count(flat) <= max) return flat;
    std::string out;
    std::size_t pos = 0;
    // Copies max - 1 whole characters and leaves room for the ellipsis: with max 5, "abcdefg"
    // becomes "abcd…". Going by characters keeps a multi-byte one from being split.
    for (std::size_t i = 0; i + 1 < max; ++i) text::append_utf8(out, text::next_scalar(flat, pos));
    return out + "\u2026";
}

}  // namespace quorvane::rules
