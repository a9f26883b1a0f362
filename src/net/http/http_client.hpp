#pragma once
// The HTTP client under the backend client: Beast over asio::ssl. Certificates are always
// verified (system store, SNI for host names, the host name or address); redirects are never
// followed; idle connections are kept per host and reused; every request runs under a connect
// limit (name lookup included) and a whole-request limit, so a dead server ends a request with a
// failure instead of hanging the task that awaits it. A failure says its cause as a value; its
// description ("dns error", "connection failed", "connection lost", "timed out") is for the log.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/verb.hpp>

#include "net/http/http_settings.hpp"
#include "net/http/network_cause.hpp"
#include "net/http/tls_context.hpp"
#include "runtime/asio.hpp"

namespace quorvane::client {

//! Takes a reply's body piece by piece as it arrives and appends to `kept` what it keeps of each
//! piece: `kept` is the body the reply gives back. The body limit counts the bytes that came.
using BodyFilter = std::function<void(std::string_view piece, std::string& kept)>;

struct HttpRequest {
    boost::beast::http::verb method = boost::beast::http::verb::get;
    //! Absolute http:// or https:// URL; anything else fails the request.
    std::string url;
    //! Header names and values, sent as given after Host (and Content-Length when there is a body).
    std::vector<std::pair<std::string, std::string>> headers;
    //! The body as buffers the caller keeps alive until the request ends (sent without copying).
    std::vector<boost::asio::const_buffer> body;
    //! What of the reply's body is kept; none keeps it whole.
    BodyFilter body_filter;
};

struct HttpResponse {
    unsigned status = 0;
    std::string body;
};

struct HttpFailure {
    //! Send: no response head arrived. Read: the head arrived, the body could not be read.
    enum class Stage { Send, Read };
    Stage stage = Stage::Send;
    std::string description;
    //! The reply's body was longer than the body limit.
    bool over_limit = false;
    //! The length the reply's head declared, when it declared one above the limit.
    std::optional<std::uint64_t> declared_length{};
    //! The status of a reply refused for its length (its head was read).
    unsigned status = 0;
    //! The whole request was written before the failure: the server may have acted on it.
    bool request_written = false;
    //! Why no reply came as far as the connection knows it: never sent, unreached, or a
    //! certificate that did not verify. A lost answer is told by `stage` and `request_written`.
    NetworkCause cause = NetworkCause::Unreached;
};

using HttpResult = std::expected<HttpResponse, HttpFailure>;

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    //! One request and its whole reply. An idle connection the server has closed is dropped
    //! before use. A reused connection that still fails before any reply byte is retried once on
    //! a new connection only when the server cannot have acted on the request: nothing of it was
    //! written, or its method is GET, HEAD, PUT or DELETE, which may be repeated.
    runtime::Task<HttpResult> send(HttpRequest request);

    const HttpSettings& settings() const;
    //! The TLS context of every connection (system store, peer verification), made with the
    //! first TLS connection; shared with the realtime socket so both trust the same certificates.
    std::shared_ptr<TlsContext> tls_context() const;
    //! Idle connections kept for later requests.
    std::size_t idle_connections() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace quorvane::client
