#pragma once
// The shared API client and the one road to the backend: every backend function
// (`module:function`) goes through the router (net/dispatch/router.hpp) to its module's
// dispatcher, and every REST request of a dispatcher through send_request.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "net/client/api_handle.hpp"
#include "net/client/failure.hpp"
#include "records/message_records.hpp"
#include "records/value/backend_value.hpp"
#include "net/http/http_client.hpp"
#include "net/realtime/ws_frame.hpp"
#include "runtime/asio.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {

using TokenCell = runtime::Watch<std::optional<std::string>>;

//! Milliseconds since the Unix epoch; 0 when the clock reads earlier.
using Clock = std::int64_t (*)();
std::int64_t system_now_ms();

//! What the client remembers of one signed-in session. Emptied when the token changes, so a
//! sign-out never carries one account's memory into the next.
struct SessionMemory {
    std::mutex lock;
    //! The own user id and the token GET /users/me gave it for.
    std::string own_user_token;
    std::string own_user_id;
    //! Whether the user has reacted to a message with an emoji, so a toggle knows its direction.
    api::ReactionFlags reactions;

    void clear();
};

//! A reply that refused a session token: the token, and the words for the user when the backend
//! gave its reason (a ban); empty when it only forgot the session.
struct SessionRefusal {
    std::string token;
    std::string reason;
};

struct SharedGets;

//! Shared by the state and every task that calls the backend; lives as long as any handle does.
struct ApiClient {
    //! `executor` is the network runtime, where the realtime socket task runs.
    ApiClient(runtime::Executor executor, std::string_view base_url, HttpSettings http_settings = {});

    runtime::Executor executor;
    //! The backend base URL without any trailing "/"; request paths are appended to it.
    std::string base_url;
    HttpClient http;
    //! The session token, or none when signed out; watched by the realtime socket task.
    TokenCell token_cell;
    runtime::Broadcast<api::RealtimeFrame> realtime_events{ws::realtime_capacity};
    std::atomic<bool> socket_started{false};
    //! How often the realtime socket has opened: frames sent while it was away are lost, so the
    //! live lists fetch again after each reopening.
    runtime::Watch<std::uint64_t> socket_openings{0};
    //! Whether the realtime socket is open now; written by the socket task alone.
    runtime::Watch<bool> socket_open{false};
    //! The last session a reply refused: unauthorised (401, the backend forgot it), or the
    //! account banned (the ban ended it).
    runtime::Watch<std::optional<SessionRefusal>> refused_session{std::nullopt};
    //! The wall clock that expiries and online tests read; tests set another.
    std::atomic<Clock> clock{&system_now_ms};
    mutable SessionMemory session;
    //! The GETs of one path that tasks ask for at once, sent once (shared_gets.hpp).
    std::shared_ptr<SharedGets> shared_gets;
};

//! The outcome of a backend call: the backend's answer, or why none came.
using Outcome = std::expected<api::BackendReply, Failure>;

enum class Method { Get, Post, Put, Patch, Delete };

//! A failed REST request: the error text callers pass on, and what a refusal said.
struct RestFailure {
    //! The HTTP status of a refusal (a reply outside 2xx); 0 when no reply came or it was unreadable.
    unsigned status = 0;
    //! "request failed: ..." (the request did not go out whole), "read failed: ..." (it went out,
    //! the reply was lost or cut short), "<status>: <server message>", "bad json: ...".
    std::string text;
    //! The server's message of a refusal; "" otherwise.
    std::string message;
    Failure::Kind kind = Failure::Kind::Network;
    //! How a Network failure came about (Failure::Cause); None for the other kinds.
    Failure::Cause cause = Failure::Cause::None;
    //! A 401 or 403 refusal that says the account is banned; `message` holds the ban's words.
    bool banned = false;
};

//! The failure as a call's outcome carries it.
Failure failure_of(RestFailure failure);
//! A request that brought no reply, as a Network failure: its answer lost once it went out, else
//! the connection's cause.
Failure network_failure(const HttpFailure& failure);

//! Whether a request carries the session token. A request made for anyone, such as the look-up
//! of a server link, goes without it, so that the backend answers it as it would anyone.
enum class Sign : std::uint8_t { WithSession, Anonymous };

//! One REST request: base URL + `path`, the bearer token when signed in, `body` as JSON.
//! A blank 2xx body gives JSON null. A path with a segment "." or ".." (escaped or not) fails as
//! "Invalid id" without a request. Every string of a reply is cut after its first
//! `api::reply_string_limit` bytes as the reply comes in (api::JsonTextCut).
runtime::Task<std::expected<api::RestValue, RestFailure>> send_rest(ApiHandle client, Method method, std::string path,
                                                                   std::optional<api::RestValue> body = {},
                                                                   Sign sign = Sign::WithSession);
//! send_rest's request, answering the text of a 2xx body as it came (UTF-8 made whole), for a
//! reader that takes a long reply as it streams rather than as one document.
runtime::Task<std::expected<std::string, RestFailure>> send_rest_text(ApiHandle client, Method method,
                                                                      std::string path,
                                                                      std::optional<api::RestValue> body = {},
                                                                      Sign sign = Sign::WithSession);
//! send_rest with the failure as its text only.
runtime::Task<std::expected<api::RestValue, std::string>> send_request(ApiHandle client, Method method,
                                                                       std::string path,
                                                                       std::optional<api::RestValue> body = {});

//! One path segment from an argument, percent-encoded like a query value. Dots stay as they are:
//! an id of "." or ".." would be a step in the path however it were escaped, so send_rest
//! refuses every path holding such a segment ("Invalid id") before anything is sent; three dots
//! or more are an ordinary segment.
std::string path_segment(std::string_view id);

//! The client's wall clock.
std::int64_t now_ms(const ApiClient& client);
//! The address of a stored file: a full http(s) URL unchanged, else base URL + "/files/" + key.
std::string file_url(const ApiClient& client, std::string_view reference);

// Shared by send_request and detail::post_multipart: one request to the backend with the session token.
namespace detail {
struct RawReply {
    unsigned status = 0;
    std::string text;  // the body decoded as UTF-8, malformed sequences replaced
};
//! A failure is a Network one, its text "request failed: …" (the request did not go out
//! whole) or "read failed: …" (it went out, the reply was lost) with the transport's words.
runtime::Task<std::expected<RawReply, Failure>> send_raw(ApiHandle client, boost::beast::http::verb method,
                                                             std::string url, std::string content_type,
                                                             std::vector<boost::asio::const_buffer> body,
                                                             Sign sign = Sign::WithSession);
//! What of a reply's body is kept: its long texts are cut as it comes in, so no text of
//! megabytes is ever held whole.
BodyFilter reply_body_filter();
//! The whole text as one JSON document, or "bad json: " and the reader's description.
std::expected<api::RestValue, std::string> parse_json(const std::string& text);
}  // namespace detail

}  // namespace quorvane::client
