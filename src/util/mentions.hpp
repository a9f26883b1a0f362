#pragma once
// Mentions in message texts: "@" and a person's name, or "@everyone". Finds them, tells whether
// a text mentions given names or everybody, finds the mention being typed at the end of the
// composer, proposes names for it and inserts the chosen one; and the one-line preview of a text.
// Pure UTF-8 text functions, shared by the reducer and the message rows.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::mentions {

struct MentionSpan {
    std::string name;        // the candidate as passed in
    std::size_t start = 0;   // byte index of the "@" in the lower-cased text
    std::size_t end = 0;     // byte index just past the name
    bool everyone = false;   // the name, lower-cased, is exactly "everyone"
    bool operator==(const MentionSpan&) const = default;
};

struct MentionQuery {
    std::size_t at = 0;  // byte index of the "@" being typed
    std::string query;   // the text after it, up to the end
    bool operator==(const MentionQuery&) const = default;
};

//! Alphanumeric in the Unicode sense, or "_".
bool is_word_char(char32_t c);
//! The "@" at byte `at` starts a mention: it opens the text or follows a non-word character.
bool is_mention_boundary(std::string_view text, std::size_t at);

std::vector<MentionSpan> find_mentions(std::string_view text, std::span<const std::string> names);
bool mentions_everyone(std::string_view text);
//! `names` already lower-cased; false for no names and for a text that mentions only everyone.
bool mentions_any_of(std::string_view text, std::span<const std::string> names);
bool match_mentioned_members(std::string_view text, std::span<const std::string> names);

std::optional<MentionQuery> mention_query_at_end(std::string_view text);
std::vector<std::string> mention_suggestions(std::string_view text, std::span<const std::string> candidates,
                                             std::size_t limit);
std::string insert_mention(std::string_view text, std::string_view name);

//! Line feeds become spaces; a text longer than `max` characters keeps `max` - 1 and "…".
std::string flatten_newlines(std::string_view text, std::size_t max);

}  // namespace quorvane::mentions
