#pragma once
// Mentions in message texts: "@" and a person's name, or "@everyone". Finding them in received
// messages, the mention being typed at the end of the composer, the names offered for it and the
// insertion of a picked name, and the one-line preview of a message.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::rules {

struct MentionSpan {
    std::string name;        // the candidate as passed in
    std::size_t start = 0;   // byte index of the "@" in the lower-cased text
    std::size_t end = 0;     // just past the name
    bool everyone = false;
    bool operator==(const MentionSpan&) const = default;
};

struct MentionQuery {
    std::size_t at = 0;  // byte index of the "@"
    std::string query;
    bool operator==(const MentionQuery&) const = default;
};

//! True when `at` is 0 or the character before it is not a word character.
bool is_mention_boundary(std::string_view text, std::size_t at);
//! The mentions of the names (and of everyone), longest name first, in text order.
std::vector<MentionSpan> find_mentions(std::string_view text, const std::vector<std::string>& names);
bool mentions_everyone(std::string_view text);
//! Whether a person of `names` is mentioned; a mention of everyone does not count.
bool match_mentioned_members(std::string_view text, const std::vector<std::string>& names);
std::optional<MentionQuery> mention_query_at_end(std::string_view text);
//! The candidates that start with the typed query (case-insensitive), without duplicates,
//! sorted, at most `limit`.
std::vector<std::string> mention_suggestions(std::string_view text, const std::vector<std::string>& candidates,
                                             std::size_t limit);
std::string insert_mention(std::string_view text, std::string_view name);
//! Line feeds as spaces; at most `max` characters, the last one "…" when cut.
std::string flatten_newlines(std::string_view text, std::size_t max);

}  // namespace quorvane::rules
