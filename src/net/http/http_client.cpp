#include "net/http/http_client.hpp"

#include "net/http/connect.hpp"
#include "net/http/exchange.hpp"

#include <map>
#include <mutex>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace quorvane::client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using asio::ip::tcp;
using runtime::Task;

namespace {

// Idle connections are kept per scheme, host and port.
std::string pool_key(const Target& t) {
    return std::string(t.tls ? "https://" : "http://") + t.host_header + "|" + t.port;
}

// Header names and values go on the wire as given; a line break in one would start a new
// header or end the head early.
bool is_header_safe(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace

struct Connection {
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
    beast::flat_buffer buffer;

    tcp::socket& socket() { return plain ? plain->socket() : beast::get_lowest_layer(*secure).socket(); }
};

namespace {

// An idle connection has nothing to read: a byte, the end of the stream or an error there means
// the server has closed it (a TLS close alert is such a byte), so it must not carry a request.
bool still_open(Connection& c) {
    auto& s = c.socket();
    boost::system::error_code ec;
    s.non_blocking(true, ec);
    if (ec) return false;
    char byte = 0;
    s.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, ec);
    const bool open = ec == asio::error::would_block;
    s.non_blocking(false, ec);
    return open && !ec;
}

}  // namespace

struct HttpClient::Shared {
    explicit Shared(HttpSettings s) : settings(std::move(s)), tls(std::make_shared<TlsContext>(settings.extra_ca_pem)) {}

    HttpSettings settings;
    std::shared_ptr<TlsContext> tls;

    mutable std::mutex m;
    std::map<std::string, std::vector<std::unique_ptr<Connection>>> idle;

    std::unique_ptr<Connection> take_idle(const std::string& key) {
        std::lock_guard lock(m);
        auto it = idle.find(key);
        while (it != idle.end() && !it->second.empty()) {
            auto c = std::move(it->second.back());
            it->second.pop_back();
            if (still_open(*c)) return c;
        }
        return nullptr;
    }

    void give_back(const std::string& key, std::unique_ptr<Connection> c) {
        std::lock_guard lock(m);
        auto& list = idle[key];
        if (settings.max_idle_per_host == 0) return;
        if (list.size() >= settings.max_idle_per_host) list.erase(list.begin());
        list.push_back(std::move(c));
    }
};

namespace {

using Shared = HttpClient::Shared;

Task<std::expected<std::unique_ptr<Connection>, OpenFailure>> open_connection(std::shared_ptr<Shared> sh,
                                                                             const Target& t) {
    ssl::context* tls = nullptr;
    if (t.tls) {
        // An extra authority that cannot be read: the request never leaves, and its words say why.
        auto made = sh->tls->get();
        if (!made) co_return std::unexpected(OpenFailure{std::move(made.error()), NetworkCause::NotSent});
        tls = *made;
    }
    auto opened = co_await open_stream(t, tls, std::chrono::steady_clock::now() + sh->settings.connect_timeout);
    if (!opened) co_return std::unexpected(std::move(opened.error()));
    auto conn = std::make_unique<Connection>();
    conn->plain = std::move(opened->plain);
    conn->secure = std::move(opened->secure);
    co_return conn;
}

// The whole exchange runs under the request's time limit.
Task<Attempt> exchange_on(Connection& c, http::request<http::empty_body>& head,
                          const std::vector<asio::const_buffer>& body, const BodyFilter& filter,
                          const HttpSettings& settings) {
    auto& lowest = c.plain ? *c.plain : beast::get_lowest_layer(*c.secure);
    lowest.expires_after(settings.request_timeout);
    if (c.secure) {
        Attempt a = co_await exchange(*c.secure, c.buffer, head, body, settings.body_limit, &filter);
        lowest.expires_never();
        co_return a;
    }
    Attempt a = co_await exchange(*c.plain, c.buffer, head, body, settings.body_limit, &filter);
    lowest.expires_never();
    co_return a;
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : shared_(std::make_shared<Shared>(std::move(settings))) {}

HttpClient::~HttpClient() = default;

const HttpSettings& HttpClient::settings() const { return shared_->settings; }

std::shared_ptr<TlsContext> HttpClient::tls_context() const { return shared_->tls; }

std::size_t HttpClient::idle_connections() const {
    std::lock_guard lock(shared_->m);
    std::size_t n = 0;
    for (const auto& [key, list] : shared_->idle) n += list.size();
    return n;
}

Task<HttpResult> HttpClient::send(HttpRequest request) {
    auto sh = shared_;
    auto target = parse_target(request.url);
    const auto not_sent = [](std::string description) {
        HttpFailure failure{HttpFailure::Stage::Send, std::move(description)};
        failure.cause = NetworkCause::NotSent;
        return std::unexpected(std::move(failure));
    };
    if (!target) co_return not_sent(target.error());

    http::request<http::empty_body> head{request.method, target->path_and_query, 11};
    head.set(http::field::host, target->host_header);
    for (const auto& [name, value] : request.headers) {
        if (!is_header_safe(name) || !is_header_safe(value))
            co_return not_sent("invalid header " + name);
        head.set(name, value);
    }
    const std::size_t body_size = asio::buffer_size(request.body);
    const bool sends_body = request.method == http::verb::post || request.method == http::verb::put ||
                            request.method == http::verb::patch;
    if (body_size > 0 || sends_body) head.content_length(body_size);
    head.keep_alive(true);

    for (int attempt = 0;; ++attempt) {
        // The retry always takes a new connection: another idle one may be just as stale.
        std::unique_ptr<Connection> conn = attempt == 0 ? sh->take_idle(pool_key(*target)) : nullptr;
        const bool reused = conn != nullptr;
        if (!conn) {
            auto opened = co_await open_connection(sh, *target);
            if (!opened) {
                HttpFailure failure{HttpFailure::Stage::Send, std::move(opened.error().description)};
                failure.cause = opened.error().cause;
                co_return std::unexpected(std::move(failure));
            }
            conn = std::move(*opened);
        }
        Attempt a = co_await exchange_on(*conn, head, request.body, request.body_filter, sh->settings);
        if (a.result) {
            if (a.reusable) sh->give_back(pool_key(*target), std::move(conn));
            co_return std::move(a.result);
        }
        // Sent again only where the server cannot have acted on it, or acting twice is harmless.
        if (reused && attempt == 0 && a.stale && (a.nothing_sent || repeatable(request.method))) continue;
        co_return std::move(a.result);
    }
}

}  // namespace quorvane::client
