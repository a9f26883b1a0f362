#pragma once
// Every error the user sees passes through here: backend wrappers, stack traces and request tags
// are peeled off and words of the transport and expired sessions become two fixed texts. A
// failure of the client's own network reads by its cause before it comes here
// (status::failure_detail).
#include <string>
#include <string_view>

namespace quorvane::convex_parse {

inline constexpr std::string_view network_error = "Network error \u2014 check your connection and try again";
//! An error that says nothing a person can read.
inline constexpr std::string_view something_wrong = "Something went wrong";
//! What a refused session reads as.
inline constexpr std::string_view session_expired = "Session expired \u2014 please log in again";
//! A reply the client could not read: not the JSON it expected, or a page of markup.
inline constexpr std::string_view unreadable_reply = "The server sent a reply that could not be read";
//! A failure status (5xx) whose body says nothing a person can read, or no more than the
//! status's own name ("503: Service Unavailable").
inline constexpr std::string_view server_unavailable = "The server is not available right now \u2014 try again later";
//! The connection was refused because the server's certificate did not check out.
inline constexpr std::string_view certificate_untrusted =
    "The server's certificate is not trusted \u2014 check the server address and your network";

//! One short display line for a raw error text; never empty. The client's own forms of a reply
//! it could not use ("bad json: …", "<status>: <markup>") become the texts above.
std::string clean_error(std::string_view raw);

//! The text as it is, unless it is one of the client's forms of a reply it could not use: then
//! the short text clean_error gives it. For errors shown without the rest of the cleaning.
std::string readable_error(std::string_view raw);

//! Whether a message is no more than the standard name of a failure status ("Service
//! Unavailable"), as a server or proxy answers when it has nothing more to say.
bool names_a_failure_status(std::string_view message);

//! Whether a body (after trimming) is markup, such as a proxy's HTML error page.
bool is_markup(std::string_view body);

}  // namespace quorvane::convex_parse
