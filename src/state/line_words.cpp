/*
 * Fills placeholders in text patterns and collects a catalogue's distinct, non-empty rows.
 */
#include "state/line_words.hpp"

#include <algorithm>

namespace quorvane::status {

std::string filled(std::string_view pattern, std::string_view placeholder, std::string_view value) {
    std::string out(pattern);
    // A pattern without the placeholder comes back unchanged.
    if (const auto at = out.find(placeholder); at != std::string::npos) out.replace(at, placeholder.size(), value);
    return out;
}

std::string filled(std::string_view pattern, std::initializer_list<Part> parts) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size();) {
        // The first match in list order wins, so a placeholder that begins another must come after
        // it.
        const auto part = std::ranges::find_if(parts, [&](const Part& p) { return pattern.substr(at).starts_with(p.placeholder); });
        if (part == parts.end()) {
            out += pattern[at++];
            continue;
        }
        // Only `pattern` is scanned, never `out`: "{a}-{b}" with a="{b}", b="x" gives "{b}-x".
        out += part->value;
        at += part->placeholder.size();
    }
    return out;
}

void add(Rows& rows, std::string_view text) {
    if (text.empty() || std::ranges::find(rows.views, text) != rows.views.end()) return;
    // The view refers to the stored copy, so `text` need not outlive the call.
    rows.views.push_back(rows.texts.emplace_back(text));
}

}  // namespace quorvane::status
