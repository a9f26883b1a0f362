// Large messages on the realtime socket, through the real socket against the loopback backend: a
// frame of megabytes costs the client at most twice its size while it is read; a message over
// the limit and more bytes in a second than the socket reads both end the connection, which
// reopens after the reconnect wait, and the frames that came before still arrive.
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/realtime/ws.hpp"
#include "net/thread_heap.hpp"
#include "runtime/task.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// A frame the socket publishes, of `size` bytes: a voice notice with a long text beside it.
std::string frame_of(std::size_t size, const std::string& channel = "v1") {
    const std::string head = R"({"type":"voice.join","channel":")" + channel + R"(","note":")";
    const std::string tail = "\"}";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

class LargeFrames : public BackendHarness {
protected:
    ~LargeFrames() override {
        task.abort();
        run_until(io, [&] { return task.is_finished(); });
    }

    void start(std::size_t limit_per_second = ws::read_per_second) {
        ws::SocketSettings s;
        s.base_url = backend.base_url();
        s.tls = api->http.tls_context();
        s.ping_period = 1h;
        s.first_delay = 1ms;
        s.read_limit_per_second = limit_per_second;
        s.on_wait = [this](std::chrono::milliseconds d) { waits.push_back(d); };
        cell.set(std::optional<std::string>{"t"});
        task = runtime::spawn(io.get_executor(), ws::run_socket_with(std::move(s), cell.subscribe(), events));
        ASSERT_TRUE(run_until(io, [&] { return backend.open_sockets() == 1; }, 10s));
    }

    //! The channels of the frames published until `count` have come, or 20 s have passed.
    std::vector<std::string> frames(runtime::BroadcastReceiver<api::RealtimeFrame>& rx, std::size_t count) {
        std::vector<std::string> got;
        run_until(
            io,
            [&] {
                while (auto r = rx.try_recv())
                    if (const auto* frame = std::get_if<api::RealtimeFrame>(&*r))
                        got.push_back(std::get<api::ChangeNotice>(*frame).conversation_id);
                return got.size() >= count;
            },
            20s);
        return got;
    }

    client::TokenCell cell;
    runtime::Broadcast<api::RealtimeFrame> events{ws::realtime_capacity};
    runtime::TaskHandle task;
    std::vector<std::chrono::milliseconds> waits;
};

TEST_F(LargeFrames, AFrameOfMegabytesCostsAtMostTwiceItsSize) {
    auto rx = events.subscribe();
    start();
    const std::size_t size = ws::frame_limit - 1024;
    backend.push_socket_text(frame_of(size));
    thread_heap::watch();
    const auto got = frames(rx, 1);
    const long long peak = thread_heap::stop();
    EXPECT_EQ(got, std::vector<std::string>{"v1"});
    EXPECT_LE(peak, 2 * static_cast<long long>(size)) << "peak " << (peak >> 20) << " MB";
    EXPECT_TRUE(waits.empty());
}

// With the limit the socket ships with: a message over it ends the connection, which reopens
// after the reconnect wait; what came whole before it is published, and the next connection
// reads on.
TEST_F(LargeFrames, AMessageOverTheLimitEndsTheConnection) {
    auto rx = events.subscribe();
    start();
    backend.push_socket_text(frame_of(100, "before"));
    backend.push_socket_text(frame_of(ws::frame_limit + 1));
    ASSERT_TRUE(run_until(io, [&] { return backend.socket_tokens().size() == 2; }, 20s));
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{1ms});
    EXPECT_EQ(frames(rx, 1), std::vector<std::string>{"before"});
    ASSERT_TRUE(run_until(io, [&] { return backend.open_sockets() == 1; }, 10s));
    backend.push_socket_text(frame_of(200, "after"));
    EXPECT_EQ(frames(rx, 1), std::vector<std::string>{"after"});
}

// The bound counts every byte of a second, whatever the messages: under it the connection
// stays, past it the connection ends and reopens after the reconnect wait. The socket ships
// with two of the longest messages a second.
TEST_F(LargeFrames, TheBytesOfASecondAreBoundedWhateverTheMessages) {
    const ws::SocketSettings shipped;
    EXPECT_EQ(shipped.read_limit_per_second, 2 * ws::frame_limit);
    auto rx = events.subscribe();
    const std::size_t frame = 20000;
    start(3 * frame);
    for (int i = 0; i < 3; ++i) backend.push_socket_text(frame_of(frame, std::to_string(i)));
    EXPECT_EQ(frames(rx, 3).size(), 3u);
    EXPECT_EQ(backend.socket_tokens().size(), 1u);
    EXPECT_TRUE(waits.empty());
    backend.push_socket_text(frame_of(frame, "3"));
    ASSERT_TRUE(run_until(io, [&] { return backend.socket_tokens().size() == 2; }, 20s));
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>{1ms});
}

}  // namespace
}  // namespace quorvane::testing
