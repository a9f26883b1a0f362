#include "net/realtime/ws.hpp"

#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>

#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "runtime/timer.hpp"

namespace quorvane::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using runtime::Task;
using runtime::use_awaitable;
using namespace asio::experimental::awaitable_operators;

namespace {

struct Endpoint {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<Endpoint> parse_endpoint(const std::string& url) {
    auto u = boost::urls::parse_uri(url);
    if (!u) return std::nullopt;
    Endpoint e;
    e.tls = u->scheme() == "wss";
    if (!e.tls && u->scheme() != "ws") return std::nullopt;
    e.host = u->host();  // encoded form: an IPv6 literal keeps its brackets
    if (e.host.size() > 1 && e.host.front() == '[') e.host = e.host.substr(1, e.host.size() - 2);
    e.port = u->has_port() ? std::string(u->port()) : (e.tls ? "443" : "80");
    e.target = std::string(u->encoded_path()) + "?" + std::string(u->encoded_query());
    return e;
}

enum class Outcome { TokenChanged, Lost };

using Plain = websocket::stream<beast::tcp_stream>;
using Secure = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Opens the TCP connection (and TLS) under the time limit; the handshake follows in `open`.
Task<void> connect_layers(Plain& ws, const tcp::resolver::results_type& addrs, const Endpoint&,
                          std::chrono::milliseconds limit) {
    beast::get_lowest_layer(ws).expires_after(limit);
    co_await beast::get_lowest_layer(ws).async_connect(addrs, use_awaitable);
}

Task<void> connect_layers(Secure& ws, const tcp::resolver::results_type& addrs, const Endpoint& e,
                          std::chrono::milliseconds limit) {
    auto& tcp_layer = beast::get_lowest_layer(ws);
    tcp_layer.expires_after(limit);
    co_await tcp_layer.async_connect(addrs, use_awaitable);
    auto* ssl = ws.next_layer().native_handle();
    if (!SSL_set_tlsext_host_name(ssl, e.host.c_str()))
        throw beast::system_error(beast::error_code(static_cast<int>(::ERR_get_error()),
                                                    asio::error::get_ssl_category()));
    ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(e.host));
    co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, use_awaitable);
}

template <class Stream>
Task<void> open(Stream& ws, const Endpoint& e, std::chrono::milliseconds limit) {
    auto ex = co_await asio::this_coro::executor;
    tcp::resolver resolver(ex);
    auto addrs = co_await resolver.async_resolve(e.host, e.port, use_awaitable);
    co_await connect_layers(ws, addrs, e, limit);
    beast::get_lowest_layer(ws).expires_never();
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    timeouts.handshake_timeout = limit;
    ws.set_option(timeouts);
    std::string host_header = e.host + ":" + e.port;
    co_await ws.async_handshake(host_header, e.target, use_awaitable);
}

// Reads messages into `inbox` until the stream fails; an empty optional marks the end. It is the
// only reader of the stream, so the select loop never cancels a read.
template <class Stream>
Task<void> read_into(std::shared_ptr<Stream> ws, runtime::Sender<std::optional<std::string>> inbox) {
    beast::flat_buffer buffer;
    for (;;) {
        beast::error_code ec;
        co_await ws->async_read(buffer, asio::redirect_error(use_awaitable, ec));
        if (ec) break;
        if (ws->got_text()) inbox.send(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
    }
    inbox.send(std::nullopt);
}

// The select below only waits for readiness (a queued message, a due ping, a token change) and
// then looks at all three: an event is never consumed by a branch that lost the race.
template <class Stream>
Task<Outcome> serve(std::shared_ptr<Stream> ws, const SocketSettings& settings, const std::string& token,
                    TokenReceiver& cell, const runtime::Broadcast<RealtimeFrame>& events) {
    auto ex = co_await asio::this_coro::executor;
    auto [tx, inbox] = runtime::make_channel<std::optional<std::string>>();
    asio::co_spawn(ex, read_into(ws, std::move(tx)), asio::detached);

    // The first ping leaves one period after the socket opened.
    auto next_ping = runtime::Clock::now() + settings.ping_period;
    asio::steady_timer ping_timer(ex);
    for (;;) {
        ping_timer.expires_at(next_ping);
        co_await (inbox.wait_ready() || ping_timer.async_wait(use_awaitable) || cell.wait_changed());

        if (cell.has_changed() || cell.is_closed()) {
            auto now = cell.get_and_mark_seen();
            if (cell.is_closed() || !now || *now != token) co_return Outcome::TokenChanged;
        }
        while (auto message = inbox.try_recv()) {
            if (!*message) co_return Outcome::Lost;
            parse_frame(events, **message);
        }
        const auto now = runtime::Clock::now();
        if (now >= next_ping) {
            beast::error_code ec;
            ws->text(true);
            co_await ws->async_write(asio::buffer(ping_text), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return Outcome::Lost;
            next_ping = runtime::next_tick_due(next_ping, now, settings.ping_period);
        }
    }
}

// One connection from open to loss or token change. The socket is dropped without a closing
// handshake either way; closing its TCP layer also ends the reader.
template <class Stream, class... Layers>
Task<Outcome> connect_and_serve(const Endpoint& e, const SocketSettings& settings, const std::string& token,
                                TokenReceiver& cell, const runtime::Broadcast<RealtimeFrame>& events,
                                Layers&... layers) {
    auto ex = co_await asio::this_coro::executor;
    auto ws = std::make_shared<Stream>(ex, layers...);
    // Closing the TCP layer on every way out also ends the reader, which holds the stream.
    struct CloseOnExit {
        Stream& ws;
        ~CloseOnExit() {
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    } close_on_exit{*ws};
    try {
        co_await open(*ws, e, settings.open_limit);
        const Outcome served = co_await serve(ws, settings, token, cell, events);
        co_return served;
    } catch (const beast::system_error& err) {
        if (err.code() == asio::error::operation_aborted) throw;  // the task itself is being aborted
    }
    co_return Outcome::Lost;
}

// One attempt: connect, serve until the connection ends, say how it ended.
Task<Outcome> attempt(const SocketSettings& settings, const std::string& token, TokenReceiver& cell,
                      const runtime::Broadcast<RealtimeFrame>& events) {
    auto endpoint = parse_endpoint(socket_url(settings.base_url, token));
    if (endpoint && endpoint->tls && settings.tls) {
        const Outcome o = co_await connect_and_serve<Secure>(*endpoint, settings, token, cell, events, *settings.tls);
        co_return o;
    }
    if (endpoint && !endpoint->tls) {
        const Outcome o = co_await connect_and_serve<Plain>(*endpoint, settings, token, cell, events);
        co_return o;
    }
    co_return Outcome::Lost;
}

}  // namespace

// No co_await sits in a condition here (g++ 12 rule 1, docs/toolchain.md).
Task<void> run_socket_with(SocketSettings settings, TokenReceiver cell, runtime::Broadcast<RealtimeFrame> events) {
    auto delay = settings.first_delay;
    for (;;) {
        auto token = cell.get_and_mark_seen();
        if (!token) {
            const bool open_cell = co_await cell.changed();
            if (!open_cell) co_return;
            continue;
        }
        const Outcome outcome = co_await attempt(settings, *token, cell, events);
        if (outcome == Outcome::TokenChanged) {
            delay = settings.first_delay;
            continue;
        }
        // Lost or never opened: wait without watching the token, then try again.
        if (settings.on_wait) settings.on_wait(delay);
        co_await runtime::sleep_for(delay);
        delay = next_reconnect_delay(delay, settings.max_delay);
    }
}

Task<void> run_socket(std::shared_ptr<client::ApiClient> client, TokenReceiver token) {
    SocketSettings settings;
    settings.base_url = client->base_url;
    settings.tls = client->http.tls_context();
    co_await run_socket_with(std::move(settings), std::move(token), client->realtime_events);
}

}  // namespace quorvane::ws
