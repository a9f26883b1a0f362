/*
 * Runs a small WebSocket relay on a loopback port: one coroutine accepts, and each accepted client
 * gets one that reads and one that writes. The reader puts messages into the peer's channel and
 * the writer drains its own, so data frames on a socket come from one place and in order. The
 * coroutines share State through a shared_ptr and may outlive the TestRelay. The tamper and stall
 * fields are atomic; the lists, rooms and close count have no lock and belong to the executor's
 * thread.
 */
#include "relay_server/test_relay.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <map>

namespace tessaloy::test {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
// Failures arrive as an error code in the awaited tuple instead of an exception, so the loops
// handle a lost client as an ordinary value.
constexpr auto await = asio::as_tuple(asio::use_awaitable);

struct Client {
  // ws has to stay declared before out, which takes its executor. Beyond 64 queued messages
  // async_send waits, whereas try_send gives up at once.
  explicit Client(tcp::socket s) : ws(std::move(s)), out(ws.get_executor(), 64) {}
  websocket::stream<beast::tcp_stream> ws;
  asio::experimental::channel<void(ErrorCode, RelayMessage)> out;
  // Weak because the two clients of a pair point at each other; shared pointers would form a cycle
  // that is never freed.
  std::weak_ptr<Client> other;
};

struct TestRelay::State {
  // Port 0 makes the system choose a free port, which port() reads back.
  explicit State(asio::any_io_executor ex) : acceptor(ex, {asio::ip::make_address("127.0.0.1"), 0}) {}
  tcp::acceptor acceptor;
  RelayScript script;
  std::vector<std::string> paths;
  std::vector<std::size_t> binary_sizes;
  int closes = 0;
  std::atomic<int> tamper{0};  // a TestRelay::Tamper
  std::atomic<int> tampered{0};
  std::atomic<bool> stalled{false};
  std::atomic<std::size_t> tamper_min{1};
  std::map<std::string, std::vector<std::shared_ptr<Client>>> rooms;
};

namespace {

Task<void> write_loop(std::shared_ptr<Client> c) {
  for (;;) {
    auto [ec, m] = co_await c->out.async_receive(await);
    if (ec) break;
    // A Close travels through the same channel as data, so what was queued before it is written
    // first.
    if (m.kind == RelayMessage::Close) {
      [[maybe_unused]] auto [cec] = co_await c->ws.async_close(websocket::close_reason(websocket::close_code::normal, m.data), await);
      break;
    }
    if (m.kind == RelayMessage::Ping) {
      auto [pec] = co_await c->ws.async_ping({}, await);
      if (pec) break;
      continue;
    }
    c->ws.text(m.kind == RelayMessage::Text);
    auto [wec, n] = co_await c->ws.async_write(asio::buffer(m.data), await);
    if (wec) break;
  }
}

Task<void> serve(std::shared_ptr<TestRelay::State> st, tcp::socket socket) {
  auto c = std::make_shared<Client>(std::move(socket));
  beast::http::request<beast::http::string_body> request;
  beast::flat_buffer buffer;
  // The upgrade request is read separately because its target names the room; async_accept then
  // answers that same request.
  auto [rec, rn] = co_await beast::http::async_read(c->ws.next_layer(), buffer, request, await);
  if (rec) co_return;
  auto [aec] = co_await c->ws.async_accept(request, await);
  if (aec) co_return;
  std::string path(request.target());
  st->paths.push_back(path);
  asio::co_spawn(c->ws.get_executor(), write_loop(c), asio::detached);
  // The query is cut off, so clients pair up by path whatever token they send.
  std::string room = path.substr(0, path.find('?'));
  if (!st->script.greeting.empty()) {
    for (const auto& m : st->script.greeting) c->out.try_send(ErrorCode{}, m);
  } else if (st->script.pair) {
    c->out.try_send(ErrorCode{}, RelayMessage{RelayMessage::Text, "\xE2\x8F\xB3 waiting for peer"});
  }
  if (st->script.pair) {
    auto& members = st->rooms[room];
    members.push_back(c);
    // Pairing happens just when the second client arrives. A third one stays in the list without a
    // peer, and what it sends goes nowhere.
    if (members.size() == 2) {
      members[0]->other = members[1];
      members[1]->other = members[0];
      for (auto& m : members) m->out.try_send(ErrorCode{}, RelayMessage{RelayMessage::Text, "\xE2\x9C\x85 peer joined"});
    }
  }
  for (;;) {
    beast::flat_buffer in;
    auto [ec, n] = co_await c->ws.async_read(in, await);
    if (ec) {
      // Counts proper WebSocket closes; a connection that merely breaks off ends the loop
      // uncounted.
      if (ec == websocket::error::closed) ++st->closes;
      break;
    }
    RelayMessage m{c->ws.got_text() ? RelayMessage::Text : RelayMessage::Binary, beast::buffers_to_string(in.data())};
    if (m.kind == RelayMessage::Binary) st->binary_sizes.push_back(m.data.size());
    if (st->stalled) {
      continue;
    } else if (!st->script.pair) {
      c->out.try_send(ErrorCode{}, m);
    } else if (auto other = c->other.lock()) {
      // The request is taken with exchange only for a binary message that is long enough, so text
      // and short messages leave it pending and one request affects one message. The floor of 1
      // keeps back() and pop_back() away from an empty string.
      const auto how = m.kind == RelayMessage::Binary && m.data.size() >= std::max<std::size_t>(st->tamper_min, 1)
                           ? static_cast<TestRelay::Tamper>(st->tamper.exchange(0))
                           : TestRelay::Tamper::None;
      if (how != TestRelay::Tamper::None) ++st->tampered;
      if (how == TestRelay::Tamper::Alter) m.data.back() = static_cast<char>(m.data.back() ^ 0x5a);
      if (how == TestRelay::Tamper::Truncate) m.data.pop_back();
      if (how == TestRelay::Tamper::Replay) co_await other->out.async_send(ErrorCode{}, m, await);
      // Waits while the peer's channel is full, which also pauses reading from this client, so a
      // fast sender is slowed down and loses nothing.
      co_await other->out.async_send(ErrorCode{}, m, await);
    }
  }
  auto other = c->other.lock();
  if (other) other->out.try_send(ErrorCode{}, RelayMessage{RelayMessage::Close, "peer left"});
  c->out.close();
  // The pair leaves the room together; a client that came back meanwhile keeps its place.
  if (auto it = st->rooms.find(room); it != st->rooms.end()) {
    std::erase_if(it->second, [&](const auto& m) { return m == c || (other && m == other); });
    if (it->second.empty()) st->rooms.erase(it);
  }
}

Task<void> accept_loop(std::shared_ptr<TestRelay::State> st) {
  for (;;) {
    auto [ec, socket] = co_await st->acceptor.async_accept(await);
    if (ec) co_return;
    asio::co_spawn(st->acceptor.get_executor(), serve(st, std::move(socket)), asio::detached);
  }
}

}  // namespace

TestRelay::TestRelay(asio::any_io_executor executor, RelayScript script) : state_(std::make_shared<State>(executor)) {
  state_->script = std::move(script);
  asio::co_spawn(executor, accept_loop(state_), asio::detached);
}

// Closing the acceptor ends the accept loop. Clients still being served hold their own references
// to State and run on until their connections end.
TestRelay::~TestRelay() {
  ErrorCode ignored;
  state_->acceptor.close(ignored);
  state_->rooms.clear();
}

std::uint16_t TestRelay::port() const { return state_->acceptor.local_endpoint().port(); }
const std::vector<std::string>& TestRelay::paths() const { return state_->paths; }
const std::vector<std::size_t>& TestRelay::binary_sizes() const { return state_->binary_sizes; }
int TestRelay::closes_seen() const { return state_->closes; }
void TestRelay::tamper_next(Tamper how, std::size_t min_size) {
  state_->tamper_min = min_size;
  state_->tamper = static_cast<int>(how);
}
int TestRelay::tampered() const { return state_->tampered; }
void TestRelay::stop_forwarding() { state_->stalled = true; }

}  // namespace tessaloy::test
