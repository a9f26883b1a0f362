#include "tessaloy/transport/relay.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <mutex>

#include "tessaloy/deadline.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/transport/pipe.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

constexpr auto relay_await = asio::as_tuple(asio::use_awaitable);
constexpr const char* relay_target = "tessaloy::transport::relay";

struct RoomAddress {
  bool tls = false;
  std::string host;  // without brackets
  std::string port;
  std::string host_header;
  std::string target;  // path and query
};

// The room URL split for the WebSocket client; what it cannot use is a "bad request".
Result<RoomAddress> parse_room_url(std::string_view url) {
  RoomAddress out;
  out.tls = url.starts_with("wss://");
  std::string_view rest = url.substr(out.tls ? 6 : 5);
  std::size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? "/" : rest.substr(end);
  out.target = target.starts_with('?') ? "/" + std::string(target) : std::string(target);
  if (authority.empty() || authority.find('@') != std::string_view::npos)
    return fail(TransportError::relay("bad request: invalid host in " + std::string(url.substr(0, url.find('?')))));
  out.host_header = std::string(authority);
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return fail(TransportError::relay("bad request: invalid IPv6 host"));
    host = authority.substr(1, close - 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return fail(TransportError::relay("bad request: invalid port"));
      port = authority.substr(close + 2);
    }
  } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return fail(TransportError::relay("bad request: empty host"));
  if (!port.empty() && (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
                        std::stoul(std::string(port)) > 65535))
    return fail(TransportError::relay("bad request: invalid port"));
  out.host = std::string(host);
  out.port = port.empty() ? (out.tls ? "443" : "80") : std::string(port);
  return out;
}

std::string close_debug(const websocket::close_reason& reason) {
  if (reason.code == websocket::close_code::none) return "None";
  return "Some(CloseFrame { code: " + std::to_string(static_cast<unsigned>(reason.code)) + ", reason: \"" +
         std::string(reason.reason.data(), reason.reason.size()) + "\" })";
}

template <class Stream>
class BeastConnection : public WsConnection {
 public:
  template <class... Args>
  explicit BeastConnection(Args&&... args) : ws_(std::forward<Args>(args)...) {}
  websocket::stream<Stream>& ws() { return ws_; }
  asio::any_io_executor get_executor() override { return ws_.get_executor(); }

  Task<WsMessage> read() override {
    beast::flat_buffer buffer;
    auto [ec, n] = co_await ws_.async_read(buffer, relay_await);
    if (ec == websocket::error::closed) co_return WsMessage{WsMessage::Close, {}, close_debug(ws_.reason())};
    if (ec == asio::error::eof || ec == beast::http::error::end_of_stream)
      co_return WsMessage{WsMessage::End, {}, {}};
    if (ec) co_return WsMessage{WsMessage::ReadError, {}, ec.message()};
    auto* p = static_cast<const std::uint8_t*>(buffer.data().data());
    co_return WsMessage{ws_.got_text() ? WsMessage::Text : WsMessage::Binary, Bytes(p, p + n), {}};
  }

  Task<ErrorCode> write_binary(ByteView data) override {
    ws_.binary(true);
    auto [ec, n] = co_await ws_.async_write(asio::buffer(data.data(), data.size()), relay_await);
    co_return ec;
  }

  Task<void> close() override {
    ErrorCode ignored;
    co_await ws_.async_close(websocket::close_code::normal, asio::redirect_error(asio::use_awaitable, ignored));
  }

 private:
  websocket::stream<Stream> ws_;
};

using PlainConnection = BeastConnection<beast::tcp_stream>;
using TlsConnection = BeastConnection<ssl::stream<beast::tcp_stream>>;

bool is_loopback(const tcp::endpoint& e) { return e.address().is_loopback(); }

// The handshake failed because the relay's certificate did not verify, not because the network did.
bool refused_certificate(const ErrorCode& ec) {
  return ec.category() == asio::error::get_ssl_category() &&
         ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED;
}

Task<Result<std::shared_ptr<WsConnection>>> open_websocket(const RoomAddress& room) {
  auto strand = asio::make_strand(co_await asio::this_coro::executor);
  tcp::resolver resolver(strand);
  auto [rec, endpoints] = co_await resolver.async_resolve(room.host, room.port, relay_await);
  if (rec) co_return fail(TransportError::relay("websocket connect: " + rec.message()));
  // The room token travels in the URL: without TLS anyone on the path reads it, so an
  // unencrypted relay is only good on this machine.
  if (!room.tls) {
    for (const auto& entry : endpoints)
      if (!is_loopback(entry.endpoint()))
        co_return fail(TransportError::relay("websocket connect: unencrypted ws:// relay refused for " + room.host +
                                             " (only loopback may use ws://; use wss://)"));
  }
  auto handshake = [&](auto& ws) -> Task<ErrorCode> {
    auto [ec] = co_await ws.async_handshake(room.host_header, room.target, relay_await);
    co_return ec;
  };
  if (!room.tls) {
    auto conn = std::make_shared<PlainConnection>(strand);
    auto [ec, ep] = co_await beast::get_lowest_layer(conn->ws()).async_connect(endpoints, relay_await);
    if (ec) co_return fail(TransportError::relay("websocket connect: " + ec.message()));
    ErrorCode hs = co_await handshake(conn->ws());
    if (hs) co_return fail(TransportError::relay("websocket connect: " + hs.message()));
    co_return std::shared_ptr<WsConnection>(conn);
  }
  static ssl::context tls_context = [] {
    ssl::context c(ssl::context::tls_client);
    c.set_default_verify_paths();
    c.set_verify_mode(ssl::verify_peer);
    return c;
  }();
  auto conn = std::make_shared<TlsConnection>(strand, tls_context);
  auto& tls = conn->ws().next_layer();
  tls.set_verify_callback(ssl::host_name_verification(room.host));
  SSL_set_tlsext_host_name(tls.native_handle(), room.host.c_str());
  auto [ec, ep] = co_await beast::get_lowest_layer(conn->ws()).async_connect(endpoints, relay_await);
  if (ec) co_return fail(TransportError::relay("websocket connect: " + ec.message()));
  auto [tec] = co_await tls.async_handshake(ssl::stream_base::client, relay_await);
  if (refused_certificate(tec)) co_return fail(TransportError::untrusted_certificate("websocket connect: " + tec.message()));
  if (tec) co_return fail(TransportError::relay("websocket connect: " + tec.message()));
  ErrorCode hs = co_await handshake(conn->ws());
  if (hs) co_return fail(TransportError::relay("websocket connect: " + hs.message()));
  co_return std::shared_ptr<WsConnection>(conn);
}

Task<bool> write_all(ByteStream& stream, ByteView data) {
  std::size_t done = 0;
  while (done < data.size()) {
    IoResult r = co_await stream.write_some(asio::buffer(data.data() + done, data.size() - done));
    if (r.ec || r.n == 0) co_return false;
    done += r.n;
  }
  co_return true;
}

// When the relay side ends, the pipe ends with it: the caller reads what is buffered and then
// end-of-stream at once, rather than only after its next write fails (a keepalive period later),
// so a peer that went away is noticed while the other one can still meet it again.
Task<void> relay_reader_task(std::shared_ptr<WsConnection> ws, std::shared_ptr<PipeEnd> pump) {
  for (;;) {
    WsMessage m = co_await ws->read();
    if (m.kind != WsMessage::Text && m.kind != WsMessage::Binary) break;
    if (m.kind == WsMessage::Text && is_relay_status_text(as_text(m.data))) {
      if (!is_relay_error_text(as_text(m.data))) continue;
      log_event(LogLevel::Warn, relay_target, "relay error after connect", {{"text", std::string(as_text(m.data))}});
      break;
    }
    bool written = co_await write_all(*pump, m.data);
    if (!written) co_return;
  }
  pump->close();
}

Task<void> relay_writer_task(std::shared_ptr<WsConnection> ws, std::shared_ptr<PipeEnd> pump) {
  Bytes buffer(RELAY_SEND_BUFFER);
  for (;;) {
    IoResult r = co_await pump->read_some(asio::buffer(buffer));
    if (r.ec || r.n == 0) break;
    ErrorCode ec = co_await ws->write_binary(ByteView(buffer.data(), r.n));
    if (ec) break;
  }
  co_await ws->close();
}

}  // namespace

void ensure_tls_provider() {
  static std::once_flag once;
  std::call_once(once, [] { OPENSSL_init_ssl(0, nullptr); });
}

Task<Status> wait_for_relay_peer(WsConnection& ws, std::optional<Bytes>& early_payload) {
  for (;;) {
    WsMessage m = co_await ws.read();
    switch (m.kind) {
      case WsMessage::End: co_return fail(TransportError::relay("relay stream ended before peer joined"));
      case WsMessage::ReadError: co_return fail(TransportError::relay("ws read: " + m.detail));
      case WsMessage::Close: co_return fail(TransportError::relay("relay closed during wait: " + m.detail));
      case WsMessage::Binary:
        if (m.data.empty()) continue;
        early_payload = std::move(m.data);
        co_return Status{};
      case WsMessage::Text: {
        std::string text(as_text(m.data));
        log_event(LogLevel::Debug, relay_target, "relay status/text", {{"text", text}});
        if (is_relay_error_text(text)) co_return fail(TransportError::relay("relay error status: " + text));
        if (is_peer_joined_text(text)) co_return Status{};
        if (is_relay_status_text(text)) continue;
        early_payload = std::move(m.data);
        co_return Status{};
      }
    }
  }
}

Task<Result<std::shared_ptr<RelayStream>>> start_relay_pumps(std::shared_ptr<WsConnection> ws,
                                                              std::optional<Bytes> early_payload) {
  auto [caller, pump] = make_pipe(ws->get_executor());
  if (early_payload && !early_payload->empty()) {
    // A payload beyond the pipe's buffer would wait for a reader that does not exist yet.
    if (early_payload->size() > PIPE_BUFFER)
      co_return fail(TransportError::relay("early payload: larger than the pipe buffer"));
    bool written = co_await write_all(*pump, *early_payload);
    if (!written) co_return fail(TransportError::relay("early payload: pipe closed"));
  }
  auto ex = ws->get_executor();
  asio::co_spawn(ex, relay_reader_task(ws, pump), asio::detached);
  asio::co_spawn(ex, relay_writer_task(ws, pump), asio::detached);
  co_return std::shared_ptr<RelayStream>(caller);
}

Task<Result<std::shared_ptr<RelayStream>>> connect_relay(Duration relay_wait, std::string base, std::string room_id,
                                                          std::string token) {
  ensure_tls_provider();
  auto url = relay_room_url(base, room_id, token);
  if (!url) co_return fail(url.error());
  log_event(LogLevel::Info, relay_target, "connecting to relay", {{"url", url->substr(0, url->find('?'))}});
  auto room = parse_room_url(*url);
  if (!room) co_return fail(room.error());
  auto ws = co_await open_websocket(*room);
  if (!ws) co_return fail(ws.error());
  std::optional<Bytes> early;
  auto waited = co_await run_until(deadline_after(relay_wait), wait_for_relay_peer(**ws, early));
  if (!waited) co_return fail(TransportError::timeout("waiting for relay peer timed out"));
  if (!*waited) co_return fail(waited->error());
  co_return co_await start_relay_pumps(*ws, std::move(early));
}

}  // namespace tessaloy
