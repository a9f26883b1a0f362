#include "net/http/http_client.hpp"

#include <map>
#include <mutex>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>
#include <openssl/ssl.h>

namespace quorvane::client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using asio::ip::tcp;
using runtime::Task;

namespace {

constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

using PlainStream = beast::tcp_stream;
using SecureStream = beast::ssl_stream<beast::tcp_stream>;

struct Target {
    bool tls = false;
    std::string host;  // without brackets, for resolving, SNI and the certificate check
    std::string port;
    std::string host_header;
    std::string path_and_query;
    std::string pool_key;
};

std::expected<Target, std::string> parse_target(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return std::unexpected("invalid URL: " + parsed.error().message());
    const auto& u = *parsed;
    Target t;
    if (u.scheme_id() == boost::urls::scheme::https)
        t.tls = true;
    else if (u.scheme_id() != boost::urls::scheme::http)
        return std::unexpected("unsupported URL scheme: " + std::string(u.scheme()));
    t.host = u.host_address();
    if (t.host.empty()) return std::unexpected(std::string("invalid URL: no host"));
    t.port = u.port().empty() ? (t.tls ? "443" : "80") : std::string(u.port());
    t.host_header = u.encoded_host_and_port();
    t.path_and_query = u.encoded_path().empty() ? "/" : std::string(u.encoded_path());
    if (u.has_query()) t.path_and_query += "?" + std::string(u.encoded_query());
    t.pool_key = std::string(t.tls ? "https://" : "http://") + t.host_header + "|" + t.port;
    return t;
}

// Header names and values go on the wire as given; a line break in one would start a new
// header or end the head early.
bool is_header_safe(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool is_ip_literal(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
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
    HttpSettings settings;
    ssl::context tls{ssl::context::tls_client};
    std::string tls_error;  // why https requests cannot be made, when the context failed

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

Task<std::expected<std::unique_ptr<Connection>, std::string>> open_connection(std::shared_ptr<Shared> sh,
                                                                             const Target& t) {
    auto ex = co_await asio::this_coro::executor;
    tcp::resolver resolver(ex);
    auto [rec, endpoints] = co_await resolver.async_resolve(t.host, t.port, as_result);
    if (rec) co_return std::unexpected(rec.message());

    auto conn = std::make_unique<Connection>();
    if (!t.tls) {
        conn->plain = std::make_unique<PlainStream>(ex);
        conn->plain->expires_after(sh->settings.connect_timeout);
        auto [ec, ep] = co_await conn->plain->async_connect(endpoints, as_result);
        if (ec) co_return std::unexpected(ec.message());
        co_return conn;
    }

    if (!sh->tls_error.empty()) co_return std::unexpected(sh->tls_error);
    conn->secure = std::make_unique<SecureStream>(ex, sh->tls);
    auto& s = *conn->secure;
    // SNI carries host names only; an address literal is checked against the certificate's
    // address entries instead.
    if (!is_ip_literal(t.host) && !SSL_set_tlsext_host_name(s.native_handle(), t.host.c_str()))
        co_return std::unexpected(std::string("cannot set the TLS server name"));
    boost::system::error_code vec;
    s.set_verify_mode(ssl::verify_peer, vec);
    if (!vec) s.set_verify_callback(ssl::host_name_verification(t.host), vec);
    if (vec) co_return std::unexpected(vec.message());

    auto& lowest = beast::get_lowest_layer(s);
    lowest.expires_after(sh->settings.connect_timeout);
    auto [cec, ep] = co_await lowest.async_connect(endpoints, as_result);
    if (cec) co_return std::unexpected(cec.message());
    auto [hec] = co_await s.async_handshake(ssl::stream_base::client, as_result);
    if (hec) co_return std::unexpected(hec.message());
    co_return conn;
}

struct Attempt {
    HttpResult result;
    bool stale = false;         // may be a connection the server had closed: no reply byte came
    bool nothing_sent = false;  // not one byte of the request left, so the server never saw it
    bool reusable = false;      // the connection may serve another request
};

// Methods whose repetition leaves the server as one request would; only these may be sent again
// after the server may have seen them.
bool repeatable(http::verb method) {
    return method == http::verb::get || method == http::verb::head || method == http::verb::put ||
           method == http::verb::delete_;
}

template <class Stream>
Task<Attempt> exchange(Stream& s, beast::flat_buffer& buffer, http::request<http::empty_body>& head,
                       const std::vector<asio::const_buffer>& body, const HttpSettings& settings) {
    auto& lowest = beast::get_lowest_layer(s);
    lowest.expires_after(settings.request_timeout);
    auto send_failure = [](const boost::system::error_code& ec, bool before_reply, bool nothing_sent = false) {
        // A timeout means a slow server and an abort the caller giving up: neither is staleness.
        const bool stale = before_reply && ec != beast::error::timeout && ec != asio::error::operation_aborted;
        return Attempt{std::unexpected(HttpFailure{HttpFailure::Stage::Send, ec.message()}), stale, nothing_sent,
                       false};
    };

    http::request_serializer<http::empty_body> serializer(head);
    if (auto [ec, n] = co_await http::async_write_header(s, serializer, as_result); ec)
        co_return send_failure(ec, true, n == 0);
    if (!body.empty()) {
        if (auto [ec, n] = co_await asio::async_write(s, body, as_result); ec) co_return send_failure(ec, true);
    }

    http::response_parser<http::string_body> parser;
    parser.body_limit(settings.body_limit);
    if (auto [ec, n] = co_await http::async_read_header(s, buffer, parser, as_result); ec)
        co_return send_failure(ec, !parser.got_some() && buffer.size() == 0);
    if (auto [ec, n] = co_await http::async_read(s, buffer, parser, as_result); ec)
        co_return Attempt{std::unexpected(HttpFailure{HttpFailure::Stage::Read, ec.message()}), false, false, false};

    auto reply = parser.release();
    lowest.expires_never();
    const bool reusable = reply.keep_alive() && !reply.need_eof();
    co_return Attempt{HttpResponse{reply.result_int(), std::move(reply.body())}, false, false, reusable};
}

Task<Attempt> exchange_on(Connection& c, http::request<http::empty_body>& head,
                          const std::vector<asio::const_buffer>& body, const HttpSettings& settings) {
    if (c.secure) co_return co_await exchange(*c.secure, c.buffer, head, body, settings);
    co_return co_await exchange(*c.plain, c.buffer, head, body, settings);
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : shared_(std::make_shared<Shared>()) {
    shared_->settings = std::move(settings);
    auto& ctx = shared_->tls;
    boost::system::error_code ec;
    ctx.set_default_verify_paths(ec);
    if (!ec) ctx.set_verify_mode(ssl::verify_peer, ec);
    if (!ec && !shared_->settings.extra_ca_pem.empty())
        ctx.add_certificate_authority(asio::buffer(shared_->settings.extra_ca_pem), ec);
    if (!ec && SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION) != 1)
        ec = asio::error::invalid_argument;
    if (ec) shared_->tls_error = "TLS setup failed: " + ec.message();
}

HttpClient::~HttpClient() = default;

const HttpSettings& HttpClient::settings() const { return shared_->settings; }

std::shared_ptr<ssl::context> HttpClient::tls_context() const {
    return std::shared_ptr<ssl::context>(shared_, &shared_->tls);
}

std::size_t HttpClient::idle_connections() const {
    std::lock_guard lock(shared_->m);
    std::size_t n = 0;
    for (const auto& [key, list] : shared_->idle) n += list.size();
    return n;
}

Task<HttpResult> HttpClient::send(HttpRequest request) {
    auto sh = shared_;
    auto target = parse_target(request.url);
    if (!target) co_return std::unexpected(HttpFailure{HttpFailure::Stage::Send, target.error()});

    http::request<http::empty_body> head{request.method, target->path_and_query, 11};
    head.set(http::field::host, target->host_header);
    for (const auto& [name, value] : request.headers) {
        if (!is_header_safe(name) || !is_header_safe(value))
            co_return std::unexpected(HttpFailure{HttpFailure::Stage::Send, "invalid header " + name});
        head.set(name, value);
    }
    const std::size_t body_size = asio::buffer_size(request.body);
    const bool sends_body = request.method == http::verb::post || request.method == http::verb::put ||
                            request.method == http::verb::patch;
    if (body_size > 0 || sends_body) head.content_length(body_size);
    head.keep_alive(true);

    for (int attempt = 0;; ++attempt) {
        // The retry always takes a new connection: another idle one may be just as stale.
        std::unique_ptr<Connection> conn = attempt == 0 ? sh->take_idle(target->pool_key) : nullptr;
        const bool reused = conn != nullptr;
        if (!conn) {
            auto opened = co_await open_connection(sh, *target);
            if (!opened) co_return std::unexpected(HttpFailure{HttpFailure::Stage::Send, opened.error()});
            conn = std::move(*opened);
        }
        Attempt a = co_await exchange_on(*conn, head, request.body, sh->settings);
        if (a.result) {
            if (a.reusable) sh->give_back(target->pool_key, std::move(conn));
            co_return std::move(a.result);
        }
        // Sent again only where the server cannot have acted on it, or acting twice is harmless.
        if (reused && attempt == 0 && a.stale && (a.nothing_sent || repeatable(request.method))) continue;
        co_return std::move(a.result);
    }
}

}  // namespace quorvane::client
