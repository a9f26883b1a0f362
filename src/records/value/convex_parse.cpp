#include "records/value/convex_parse.hpp"

#include <array>
#include <optional>
#include <span>

#include "util/text.hpp"

namespace quorvane::convex_parse {

namespace {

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

//! ConvexError("message") → message. Only the parentheses the prefixes open and quotes that
//! enclose the whole text go: a text's own closing parenthesis ("… (PEM routines)") or quote stays.
std::string_view strip_data_form(std::string_view s) {
    constexpr std::string_view prefix = "ConvexError(";
    std::size_t opened = 0;
    for (; s.starts_with(prefix); ++opened) s.remove_prefix(prefix.size());
    for (; opened > 0 && s.ends_with(')'); --opened) s.remove_suffix(1);
    s = text::trim(s);
    while (s.size() >= 2 && s.starts_with('"') && s.ends_with('"')) s = s.substr(1, s.size() - 2);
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

//! The status of the client's "<status>: <message>" form of a failed reply; none otherwise.
std::optional<unsigned> status_prefix(std::string_view s) {
    if (s.size() < 4 || s[3] != ':') return std::nullopt;
    unsigned status = 0;
    for (char c : s.substr(0, 3)) {
        if (c < '0' || c > '9') return std::nullopt;
        status = status * 10 + static_cast<unsigned>(c - '0');
    }
    if (status < 100 || status > 599) return std::nullopt;
    return status;
}

// The standard names of the failure statuses (and nginx's spelling of 504), which a server or a
// proxy answers when it has nothing more to say. Compared without ASCII case.
constexpr std::array<std::string_view, 7> failure_status_names{
    "internal server error", "not implemented", "bad gateway",        "service unavailable",
    "gateway timeout",       "gateway time-out", "insufficient storage"};

}  // namespace

bool names_a_failure_status(std::string_view message) {
    const std::string lower = text::ascii_lower(text::trim(message));
    for (auto name : failure_status_names)
        if (lower == name) return true;
    return false;
}

bool is_markup(std::string_view body) { return text::trim(body).starts_with('<'); }

namespace {

// Parser output and markup are no text for people: the short text for such a form, none for
// any other text.
std::optional<std::string_view> unreadable_form(std::string_view s) {
    if (s.starts_with("bad json:")) return unreadable_reply;
    if (const auto status = status_prefix(s)) {
        const auto message = text::trim(s.substr(4));
        // "request failed" stands for an empty body (api::reply_error_text).
        const bool says_nothing = message.empty() || message == "request failed" ||
                                  (*status >= 500 && names_a_failure_status(message));
        if (*status >= 500 && (says_nothing || is_markup(message))) return server_unavailable;
        if (is_markup(message)) return unreadable_reply;
        if (says_nothing) return something_wrong;
    }
    return std::nullopt;
}

}  // namespace

std::string readable_error(std::string_view raw) {
    if (const auto form = unreadable_form(text::trim(raw))) return std::string(*form);
    return std::string(raw);
}

std::string clean_error(std::string_view raw) {
    auto s = text::trim(raw);
    if (s.empty()) return std::string(something_wrong);
    if (const auto form = unreadable_form(s)) return std::string(*form);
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
