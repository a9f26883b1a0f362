// The loopback backend's WebSocket endpoint, which the realtime socket will connect to.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"

namespace quorvane::testing {
namespace {

namespace beast = boost::beast;
namespace asio = boost::asio;

class LoopbackSocket : public BackendHarness {};

TEST_F(LoopbackSocket, AcceptsAndRecordsTheToken) {
    // Each step that fails returns its name and the error, so the one comparison below shows how
    // far the exchange got. The ASSERT macros cannot be used in here: they contain a plain
    // `return`, which a coroutine does not allow.
    auto open = [&]() -> runtime::Task<std::string> {
        beast::websocket::stream<beast::tcp_stream> ws(co_await asio::this_coro::executor);
        const asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), backend.port());
        auto [cec] = co_await beast::get_lowest_layer(ws).async_connect(ep, asio::as_tuple(asio::use_awaitable));
        if (cec) co_return "connect: " + cec.message();
        // The token travels percent-encoded, %20 for the space and %2B for the plus, and the
        // backend must record it decoded, as `a b+c`.
        auto [hec] = co_await ws.async_handshake("127.0.0.1", "/ws?token=a%20b%2Bc",
                                                 asio::as_tuple(asio::use_awaitable));
        if (hec) co_return "handshake: " + hec.message();
        // The temporary string lives until the whole co_await expression ends, so the buffer stays
        // valid throughout the write.
        auto [wec, n] = co_await ws.async_write(asio::buffer(std::string("{\"type\":\"ping\"}")),
                                                asio::as_tuple(asio::use_awaitable));
        if (wec) co_return "write: " + wec.message();
        auto [xec] = co_await ws.async_close(beast::websocket::close_code::normal, asio::as_tuple(asio::use_awaitable));
        co_return xec ? "close: " + xec.message() : "ok";
    };
    EXPECT_EQ(run(open()), "ok");
    EXPECT_EQ(backend.socket_tokens(), std::vector<std::string>{"a b+c"});
}

}  // namespace
}  // namespace quorvane::testing
