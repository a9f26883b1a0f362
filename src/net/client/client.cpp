/*
 * Carries REST requests through layers that each narrow the result. send_raw signs and sends,
 * send_rest_text turns refusals and lost connections into a RestFailure, send_rest parses the
 * JSON, and send_request keeps only the failure's text. They share the ApiClient: its token cell
 * signs requests, refused_session reports a token the server turned down, and shared_gets counts
 * ended writes. Token changes go through set_session_token, which empties the session memory
 * before the new token is published.
 */
#include "net/client/client.hpp"

#include <algorithm>
#include <chrono>

#include "records/value/ban_refusal.hpp"
#include "records/value/file_url.hpp"
#include "net/client/shared_gets.hpp"
#include "net/realtime/ws.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_text_cut.hpp"
#include "records/value/rest_json.hpp"
#include "runtime/task.hpp"
#include "util/log.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::client {

namespace http = boost::beast::http;
using runtime::Task;

namespace {

// "." or "..", escaped or not: a step in the path for some server or other, since URL readers of
// the WHATWG kind decode "%2E" before they resolve dots. Three dots or more name a segment.
bool dot_segment(std::string_view segment) {
    // Each round consumes one dot in either spelling: ".%2E" moves i from 0 to 1 to 4 and counts
    // two, so it is a dot segment. An empty segment counts none and is not.
    std::size_t dots = 0;
    for (std::size_t i = 0; i < segment.size(); ++dots) {
        if (segment[i] == '.') {
            ++i;
        } else if (text::ascii_lower(segment.substr(i, 3)) == "%2e") {
            i += 3;
        } else {
            return false;
        }
    }
    return dots == 1 || dots == 2;
}

bool has_dot_segment(std::string_view path) {
    // Dots after "?" or "#" are not path steps, so "/search?q=../x" is let through.
    path = path.substr(0, path.find_first_of("?#"));
    // "<=" also admits the empty segment after a closing "/". The last segment ends at size(),
    // which puts start one past it and ends the loop.
    for (std::size_t start = 0; start <= path.size();) {
        const auto end = std::min(path.find('/', start), path.size());
        if (dot_segment(path.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

http::verb verb_of(Method m) {
    switch (m) {
        case Method::Get: return http::verb::get;
        case Method::Post: return http::verb::post;
        case Method::Put: return http::verb::put;
        case Method::Patch: return http::verb::patch;
        case Method::Delete: return http::verb::delete_;
    }
    return http::verb::get;
}

}  // namespace

ApiClient::ApiClient(runtime::Executor ex, std::string_view url, HttpSettings http_settings)
    : executor(std::move(ex)), http(std::move(http_settings)), token_cell(std::nullopt),
      shared_gets(std::make_shared<SharedGets>()) {
    while (url.ends_with('/')) url.remove_suffix(1);
    // Paths bring their own leading "/", so joining them to a base without trailing ones gives no
    // double slash: "base//" is kept as "base".
    base_url = std::string(url);
}

BodyFilter detail::reply_body_filter() {
    // The lambda owns its JsonTextCut, and mutable lets that state carry over from piece to piece.
    // send_raw asks for a new filter per request, so no state passes from one reply to another.
    return [cut = api::JsonTextCut()](std::string_view piece, std::string& kept) mutable { cut.feed(piece, kept); };
}

std::expected<api::RestValue, std::string> detail::parse_json(const std::string& text) {
    return api::parse_rest_json(text);
}

Failure failure_of(RestFailure f) {
    Failure out{f.kind, std::move(f.text), f.status, std::move(f.message)};
    out.cause = f.cause;
    out.banned = f.banned;
    return out;
}

Failure network_failure(const HttpFailure& failure) {
    // "read failed": the request went out and its answer was lost, so the server may have acted
    // on it; "request failed": it did not go out whole.
    const bool sent = failure.stage == HttpFailure::Stage::Read || failure.request_written;
    Failure lost{Failure::Kind::Network, (sent ? "read failed: " : "request failed: ") + failure.description};
    // The size limit wins over the other causes: a reply that grows too large while being read has
    // the text "read failed: ..." but the cause TooLarge. The transport's own cause is kept only
    // when the request did not go out whole.
    lost.cause = failure.over_limit ? Failure::Cause::TooLarge : sent ? Failure::Cause::AnswerLost : failure.cause;
    return lost;
}

Task<std::expected<detail::RawReply, Failure>> detail::send_raw(ApiHandle client, http::verb method,
                                                                    std::string url, std::string content_type,
                                                                    std::vector<boost::asio::const_buffer> body,
                                                                    Sign sign) {
    HttpRequest request;
    request.method = method;
    request.url = std::move(url);
    // Copied once, before the wait. The session may change while the request is out, and the
    // refusal reported below must name the token that was sent, not the current one.
    const auto token = sign == Sign::WithSession ? session_token(*client) : std::nullopt;
    if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
    if (!content_type.empty()) request.headers.emplace_back("Content-Type", std::move(content_type));
    request.body = std::move(body);
    request.body_filter = reply_body_filter();

    auto reply = co_await client->http.send(std::move(request));
    if (!reply) co_return std::unexpected(network_failure(reply.error()));
    RawReply raw{reply->status, text::utf8_made_whole(std::move(reply->body))};
    // Only a refusal of the token this request carried says the session is gone; a ban says why.
    if ((raw.status == 401 || raw.status == 403) && token) {
        auto ban = api::ban_refusal_text(raw.text);
        // A 401 refuses the session with or without ban words. A 403 does so only with them, since
        // otherwise it may just deny this one action to a valid session.
        if (raw.status == 401 || ban) client->refused_session.set(SessionRefusal{*token, ban.value_or("")});
    }
    co_return raw;
}

Task<std::expected<std::string, RestFailure>> send_rest_text(ApiHandle client, Method method, std::string path,
                                                             std::optional<api::RestValue> body, Sign sign) {
    // No encoding of such an id is safe for every server: it never leaves.
    if (has_dot_segment(path)) co_return std::unexpected(RestFailure{0, "Invalid id", {}, Failure::Kind::Local});
    std::string payload;
    std::vector<boost::asio::const_buffer> buffers;
    if (body) {
        // Replace, not throw, should a text member hold malformed UTF-8.
        payload = body->dump(-1, ' ', false, api::RestValue::error_handler_t::replace);
        // The buffer only points into payload, so payload must stay unchanged in this coroutine
        // until send_raw has finished.
        buffers.emplace_back(payload.data(), payload.size());
    }
    // Built here because the client handle is moved away in the send below.
    std::string url = client->base_url + path;
    // A write that ended may have changed what a GET on its way reads (shared_gets.hpp).
    const std::shared_ptr<SharedGets> gets = method == Method::Get ? nullptr : client->shared_gets;
    auto raw = co_await detail::send_raw(std::move(client), verb_of(method), std::move(url),
                                         body ? "application/json" : "", std::move(buffers), sign);
    // Counted before the result is looked at, so failed writes count too: one whose answer was
    // lost may still have changed the data.
    if (gets) ++gets->writes_ended;
    // The user reads a short text for these; the log keeps what actually happened. The query
    // (a search's words) stays out of it.
    const auto note = [&](std::string_view detail) {
        log::line("[net] " + std::string(http::to_string(verb_of(method))) + " " + path.substr(0, path.find('?')) +
                  ": " + std::string(detail));
    };
    if (!raw) {
        note(raw.error().text);
        // Status 0 marks a failure without an HTTP answer.
        co_return std::unexpected(
            RestFailure{0, std::move(raw.error().text), {}, Failure::Kind::Network, raw.error().cause});
    }
    if (raw->status < 200 || raw->status > 299) {
        // A ban's words carry its end, when the backend gives one.
        auto ban = api::ban_refusal_text(raw->text);
        // Ban words under another status still serve as the message, but do not mark the failure
        // as a ban.
        const bool banned = ban && (raw->status == 401 || raw->status == 403);
        std::string message = std::move(ban).value_or(api::reply_error_text(raw->text));
        // Only server errors are logged here; other refusals just go back to the caller. The cut
        // bounds the length of the log line.
        if (raw->status >= 500) note(std::to_string(raw->status) + ": " + message.substr(0, 500));
        // Put together before message is moved into the refusal. A 404 with "no such user" gives
        // the text "404: no such user" and the message "no such user".
        std::string text = std::to_string(raw->status) + ": " + message;
        RestFailure refusal{raw->status, std::move(text), std::move(message), refusal_kind(raw->status)};
        refusal.banned = banned;
        co_return std::unexpected(std::move(refusal));
    }
    co_return std::move(raw->text);
}

Task<std::expected<api::RestValue, RestFailure>> send_rest(ApiHandle client, Method method, std::string path,
                                                          std::optional<api::RestValue> body, Sign sign) {
    auto pending = send_rest_text(std::move(client), method, std::move(path), std::move(body), sign);
    auto text = co_await std::move(pending);
    if (!text) co_return std::unexpected(std::move(text.error()));
    // A success with an empty or blank body, such as a 204, answers null; the parser would
    // otherwise get text that is not JSON.
    if (text::trim(*text).empty()) co_return api::RestValue(nullptr);
    auto parsed = detail::parse_json(*text);
    // The request itself succeeded here, so a write may have taken effect although the caller gets
    // a failure.
    if (!parsed) co_return std::unexpected(RestFailure{0, std::move(parsed.error()), {}, Failure::Kind::BadReply});
    co_return std::move(*parsed);
}

Task<std::expected<api::RestValue, std::string>> send_request(ApiHandle client, Method method, std::string path,
                                                              std::optional<api::RestValue> body) {
    auto reply = co_await send_rest(std::move(client), method, std::move(path), std::move(body));
    // Status, kind, cause and ban are dropped here; a caller that has to tell failures apart needs
    // send_rest.
    if (!reply) co_return std::unexpected(std::move(reply.error().text));
    co_return std::move(*reply);
}

std::string path_segment(std::string_view id) { return util::percent_encode(id); }

std::optional<std::string> session_token(const ApiClient& client) { return client.token_cell.get(); }

std::string base_url_of(const ApiClient& client) { return client.base_url; }

HttpSettings http_settings_of(const ApiClient& client) { return client.http.settings(); }

void set_session_token(const ApiClient& client, std::optional<std::string> token) {
    // Setting the same token again keeps the memory. For a different one the clearing comes first,
    // so a watcher woken by the new token does not find the previous session's data.
    if (client.token_cell.get() != token) client.session.clear();
    client.token_cell.set(std::move(token));
}

void SessionMemory::clear() {
    {
        // Both fields are cleared under one lock, so a reader that takes it cannot see the token
        // of one user beside the id of another. The lock is released before reactions is emptied.
        std::lock_guard hold(lock);
        own_user_token.clear();
        own_user_id.clear();
    }
    reactions.clear();
}

std::int64_t system_now_ms() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A system clock set before 1970 gives 0 rather than a negative time.
    return std::max<std::int64_t>(ms, 0);
}

// The clock function is loaded anew at each call, so a replaced one takes effect from the next
// call on.
std::int64_t now_ms(const ApiClient& client) { return client.clock.load()(); }

void start_connection_once(const ApiHandle& client) {
    bool expected = false;
    // Of several simultaneous callers exactly one turns the flag from false to true; the others
    // return. The strong form matters: a weak exchange may fail spuriously, and the first caller
    // would then leave without starting the task.
    if (!client->socket_started.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
    runtime::spawn(client->executor, ws::run_socket(client, client->token_cell.subscribe()));
}

std::string file_url(const ApiClient& client, std::string_view reference) {
    return api::file_url(client.base_url, reference);
}

}  // namespace quorvane::client
