#include "net/realtime/ws.hpp"

#include <algorithm>
#include <deque>

#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "net/client/client.hpp"
#include "net/http/connect.hpp"
#include "net/realtime/ping_watch.hpp"
#include "records/value/json_text_cut.hpp"
#include "runtime/channel.hpp"
#include "runtime/select.hpp"
#include "runtime/timer.hpp"

namespace quorvane::ws {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using runtime::Task;
using runtime::use_awaitable;
using namespace runtime::awaitable_operators;

namespace {

enum class Outcome { TokenChanged, Lost };

// A text message as the reader hands it over; none marks the end of the stream.
using Message = std::optional<std::deque<char>>;

using Plain = websocket::stream<client::PlainStream>;
using Secure = websocket::stream<client::SecureStream>;

// The opening handshake, within what is left of the connect's time limit.
template <class Stream>
Task<void> open(Stream& ws, const client::Target& target, std::chrono::steady_clock::time_point deadline) {
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
    const auto left = deadline - std::chrono::steady_clock::now();
    timeouts.handshake_timeout = std::max<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(1));
    ws.set_option(timeouts);
    co_await ws.async_handshake(target.host_header, target.path_and_query, use_awaitable);
}

// The bytes read in the current period, against the most a period may bring.
struct ReadPace {
    std::size_t limit;
    std::chrono::milliseconds period;
    runtime::Clock::time_point since = runtime::Clock::now();
    std::size_t read = 0;

    bool take(std::size_t n) {
        if (const auto now = runtime::Clock::now(); now - since >= period) {
            since = now;
            read = 0;
        }
        read += n;
        return read <= limit;
    }
};

// Reads messages into `inbox` until the stream fails or brings more than its pace allows; an
// empty optional marks the end. A message comes a piece at a time, its long texts cut as they
// come (the same cut as a REST reply's), so a frame of megabytes is never held whole. What is
// kept grows in blocks, never copied to a larger one, so it holds little more than its size. It
// is the only reader of the stream, so the select loop never cancels a read.
template <class Stream>
Task<void> read_into(std::shared_ptr<Stream> ws, ReadPace pace, runtime::Sender<Message> inbox) {
    ws->read_message_max(frame_limit);
    beast::flat_buffer buffer;
    std::string piece_kept;
    for (bool open = true; open;) {
        std::deque<char> kept;
        api::JsonTextCut cut;
        do {
            beast::error_code ec;
            const std::size_t n = co_await ws->async_read_some(buffer, read_piece, asio::redirect_error(use_awaitable, ec));
            open = !ec && pace.take(n);
            const auto piece = buffer.data();  // a flat buffer's bytes lie in one piece
            piece_kept.clear();
            cut.feed(std::string_view(static_cast<const char*>(piece.data()), piece.size()), piece_kept);
            kept.insert(kept.end(), piece_kept.begin(), piece_kept.end());
            buffer.consume(buffer.size());
        } while (open && !ws->is_message_done());
        if (open && ws->got_text()) inbox.send(std::move(kept));
    }
    inbox.send(std::nullopt);
}

// The select below only waits for readiness (a queued message, a due ping, a token change) and
// then looks at all three: an event is never consumed by a branch that lost the race.
template <class Stream>
Task<Outcome> serve(std::shared_ptr<Stream> ws, const SocketSettings& settings, const std::string& token,
                    TokenReceiver& cell, const runtime::Broadcast<api::RealtimeFrame>& events) {
    auto ex = co_await asio::this_coro::executor;
    auto [tx, inbox] = runtime::make_channel<Message>();
    asio::co_spawn(ex, read_into(ws, ReadPace{settings.read_limit, settings.read_period}, std::move(tx)), asio::detached);

    auto pings = PingWatch::opened_at(runtime::Clock::now(), settings.ping_period, settings.ping_answer_limit);
    asio::steady_timer ping_timer(ex);
    for (;;) {
        ping_timer.expires_at(pings.wake());
        auto waiting = runtime::on_strand(inbox.wait_ready() || ping_timer.async_wait(use_awaitable) || cell.wait_changed());
        co_await std::move(waiting);

        if (cell.has_changed() || cell.is_closed()) {
            auto now = cell.get_and_mark_seen();
            if (cell.is_closed() || !now || *now != token) co_return Outcome::TokenChanged;
        }
        while (auto message = inbox.try_recv()) {
            if (!*message) co_return Outcome::Lost;
            pings.heard();
            parse_frame(events, **message);
        }
        const auto now = runtime::Clock::now();
        // A connection that stops answering is dead, though nothing closed it: a network between
        // may hold it open without carrying anything.
        if (pings.lost(now)) co_return Outcome::Lost;
        if (pings.ping_due(now)) {
            beast::error_code ec;
            ws->text(true);
            co_await ws->async_write(asio::buffer(ping_text), asio::redirect_error(use_awaitable, ec));
            if (ec) co_return Outcome::Lost;
            pings.pinged(now);
        }
    }
}

// One connection from open to loss or token change. The socket is dropped without a closing
// handshake either way; closing its TCP layer also ends the reader.
template <class Stream>
Task<Outcome> serve_stream(std::shared_ptr<Stream> ws, const client::Target& target,
                           std::chrono::steady_clock::time_point deadline, const SocketSettings& settings,
                           const std::string& token, TokenReceiver& cell,
                           const runtime::Broadcast<api::RealtimeFrame>& events) {
    // Closing the TCP layer on every way out also ends the reader, which holds the stream.
    struct CloseOnExit {
        Stream& ws;
        ~CloseOnExit() {
            beast::error_code ignored;
            beast::get_lowest_layer(ws).socket().close(ignored);
        }
    } close_on_exit{*ws};
    try {
        co_await open(*ws, target, deadline);
        if (settings.on_open) settings.on_open();
        const Outcome served = co_await serve(ws, settings, token, cell, events);
        co_return served;
    } catch (const beast::system_error& err) {
        if (err.code() == asio::error::operation_aborted) throw;  // the task itself is being aborted
    }
    co_return Outcome::Lost;
}

// One attempt: connect, serve until the connection ends, say how it ended.
Task<Outcome> attempt(const SocketSettings& settings, const std::string& token, TokenReceiver& cell,
                      const runtime::Broadcast<api::RealtimeFrame>& events) {
    auto target = client::parse_target(socket_url(settings.base_url, token));
    if (!target) co_return Outcome::Lost;
    const auto deadline = std::chrono::steady_clock::now() + settings.open_limit;
    boost::asio::ssl::context* tls = nullptr;
    if (target->tls && settings.tls) {
        auto made = settings.tls->get();
        if (!made) co_return Outcome::Lost;
        tls = *made;
    }
    auto opened = co_await client::open_stream(*target, tls, deadline);
    if (!opened) co_return Outcome::Lost;
    if (opened->secure) {
        auto ws = std::make_shared<Secure>(std::move(*opened->secure));
        const Outcome o = co_await serve_stream(std::move(ws), *target, deadline, settings, token, cell, events);
        co_return o;
    }
    auto ws = std::make_shared<Plain>(std::move(*opened->plain));
    const Outcome o = co_await serve_stream(std::move(ws), *target, deadline, settings, token, cell, events);
    co_return o;
}

}  // namespace

// No co_await sits in a condition here (g++ 12 rule 1, docs/toolchain.md).
Task<void> run_socket_with(SocketSettings settings, TokenReceiver cell, runtime::Broadcast<api::RealtimeFrame> events) {
    auto delay = settings.first_delay;
    for (;;) {
        auto token = cell.get_and_mark_seen();
        if (!token) {
            const bool open_cell = co_await cell.changed();
            if (!open_cell) co_return;
            continue;
        }
        const Outcome outcome = co_await attempt(settings, *token, cell, events);
        if (settings.on_close) settings.on_close();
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
    // The socket task is the counter's only writer.
    settings.on_open = [c = client.get()] {
        c->socket_open.set(true);
        c->socket_openings.set(c->socket_openings.get() + 1);
    };
    settings.on_close = [c = client.get()] { c->socket_open.set(false); };
    co_await run_socket_with(std::move(settings), std::move(token), client->realtime_events);
}

}  // namespace quorvane::ws
