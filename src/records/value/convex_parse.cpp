#include "records/value/convex_parse.hpp"

#include <array>
#include <span>

#include "util/text.hpp"

namespace quorvane::convex_parse {

namespace {

constexpr std::string_view something_wrong = "Something went wrong";
constexpr std::string_view network_error = "Network error \u2014 check your connection and try again";
constexpr std::string_view session_expired = "Session expired \u2014 please log in again";

// Order matters: the first wrapper of this list found anywhere in the text wins.
constexpr std::array<std::string_view, 4> wrappers{"Uncaught ConvexError: ", "Uncaught Error: ", "ConvexError: ",
                                                   "Error: "};
constexpr std::array<std::string_view, 5> transport_words{"Failed to fetch", "error sending request", "connection",
                                                          "timed out", "dns error"};
constexpr std::array<std::string_view, 2> session_words{"Unauthorized", "Invalid session"};

bool contains_any(std::string_view s, std::span<const std::string_view> words) {
    for (auto w : words)
        if (s.find(w) != std::string_view::npos) return true;
    return false;
}

bool is_generic_server_error(std::string_view s) { return text::ascii_lower(s) == "server error"; }

std::string_view strip_wrapper(std::string_view s) {
    for (auto w : wrappers)
        if (auto at = s.find(w); at != std::string_view::npos) return s.substr(at + w.size());
    return s;
}

//! ConvexError("message") → message.
std::string_view strip_data_form(std::string_view s) {
    constexpr std::string_view prefix = "ConvexError(";
    while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
    while (s.ends_with(')')) s.remove_suffix(1);
    s = text::trim(s);
    while (s.starts_with('"')) s.remove_prefix(1);
    while (s.ends_with('"')) s.remove_suffix(1);
    return s;
}

std::string_view cut_stack(std::string_view s) {
    for (std::string_view marker : {"\n    at ", "\nat "})
        if (auto at = s.find(marker); at != std::string_view::npos) s = s.substr(0, at);
    return s;
}

std::string_view first_line(std::string_view s) {
    for (std::string_view rest = s;;) {
        auto nl = rest.find('\n');
        auto line = text::trim(rest.substr(0, nl));  // a carriage return is white space too
        if (!line.empty()) return line;
        if (nl == std::string_view::npos) return s;
        rest.remove_prefix(nl + 1);
    }
}

//! "[Request ID: abc] message" → message, unless nothing or only the generic text follows.
std::string_view strip_request_tag(std::string_view s) {
    auto at = s.find("] ");
    if (at == std::string_view::npos) return s;
    auto rest = text::trim(s.substr(at + 2));
    return rest.empty() || is_generic_server_error(rest) ? s : rest;
}

}  // namespace

std::string clean_error(std::string_view raw) {
    auto s = text::trim(raw);
    if (s.empty()) return std::string(something_wrong);
    s = strip_wrapper(s);
    s = strip_data_form(s);
    s = cut_stack(s);
    s = first_line(s);
    s = strip_request_tag(s);
    if (contains_any(s, transport_words)) return std::string(network_error);
    if (contains_any(s, session_words)) return std::string(session_expired);
    if (s.empty() || is_generic_server_error(s)) return std::string(something_wrong);
    return std::string(s);
}

}  // namespace quorvane::convex_parse
