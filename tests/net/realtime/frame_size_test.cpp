// Large messages on the realtime socket, through the real socket against the loopback backend: a
// frame of up to 16 MB costs the client at most 40 MB while it is read, and a flood of them no
// more; a message over the limit and more bytes in a period than the socket reads both end the
// connection, which reopens after the reconnect wait, and the frames that came before still
// arrive.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "net/backend_harness.hpp"
#include "net/realtime/ws.hpp"
#include "net/thread_heap.hpp"
#include "records/frame_records.hpp"
#include "runtime/task.hpp"
#include "util/log.hpp"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

//! The most heap the client may hold at once while it reads a frame of up to ws::frame_limit.
constexpr long long frame_peak_goal = 40'000'000;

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

    //! With the bound the socket ships with, or `limit` bytes in an hour: bytes pushed at once
    //! then fall in one period however slowly a loaded machine reads them.
    void start(std::optional<std::size_t> limit = std::nullopt) {
        ws::SocketSettings s;
        s.base_url = backend.base_url();
        s.tls = api->http.tls_context();
        s.ping_period = 1h;
        s.first_delay = 1ms;
        if (limit) {
            s.read_limit = *limit;
            s.read_period = 1h;
        }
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

//! The most the program has held resident so far, in MB (VmHWM).
double resident_megabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1000.0;
    return 0;
}

//! Whether freed blocks stay resident for a while before they are reused: under AddressSanitizer
//! they wait in its quarantine (256 MB by default; a flood of the longest frames then holds about
//! 520 MB resident against 130 MB without it), unless ASAN_OPTIONS sets quarantine_size_mb=0, as
//! the sanitizer build's CTest does for the resident bound (tests/net/realtime/CMakeLists.txt).
bool freed_memory_quarantined() {
#if defined(__SANITIZE_ADDRESS__)
    const char* set = std::getenv("ASAN_OPTIONS");
    const std::string_view options = set ? set : "";
    const std::string_view name = "quarantine_size_mb=";
    const auto at = options.rfind(name);
    if (at == std::string_view::npos) return true;
    const std::string_view value = options.substr(at + name.size());
    return !(value.starts_with('0') && (value.size() == 1 || value[1] == ':' || value[1] == ' '));
#else
    return false;
#endif
}

//! Whether the resident peak is the program's to bound: under ThreadSanitizer a flood of the
//! longest frames leaves about 470 MB resident while the heap's own peak stays at one frame (its
//! shadow memory stays resident after the blocks go), so there only the heap's peak is bounded.
constexpr bool resident_is_bounded =
#if defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif

// `head`, then items joined by "," up to about `size` bytes, then `tail`.
std::string filled(const std::string& head, const std::function<std::string(int)>& item, const std::string& tail,
                   std::size_t size) {
    std::string text = head;
    for (int i = 0; text.size() + tail.size() + 200 < size; ++i) text += (i ? "," : "") + item(i);
    return text + tail;
}

std::string numbered(const char* prefix, int i) {
    char id[16];
    std::snprintf(id, sizeof id, "%07d", i);
    return prefix + std::string(id);
}

// A member of a long member list, as a server's member list gives one.
std::string member(int i) {
    const std::string id = numbered("u-", i);
    return R"({"user_id":")" + id + R"(","display_name":")" + numbered("Member ", i) +
           R"(","avatar_storage_key":"avatars/)" + id + R"(.png","status":"online","roles":["r-admin","r-)" +
           std::to_string(i % 7) + R"("],"joined_at":1700000000000,"muted":false})";
}

// A message of a history page: its ciphertext as long as a short message's.
std::string message(int i) {
    return R"({"id":")" + numbered("m-", i) +
           R"(","conversation_id":"c-1","sender_id":"u-0000001","ciphertext":")" + std::string(180, 'Q') +
           R"(","nonce":"AAAAAAAAAAAAAAAA","created_at":1700000000000,"reactions":[{"emoji":"+1","count":2}]})";
}

// The texts of `count` members of about `each` bytes each, keys included.
std::string members_of(std::size_t count, std::size_t each) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + ("\"" + numbered("k", static_cast<int>(i)) + "\":\"") + std::string(each - 8, 't') + "\"";
    return text;
}

// A message of each shape near the longest the socket reads: the realistic ones arrive; those
// whose values would build more than a frame may are dropped on their own with a log line, and
// one nested too deep as malformed, the connection staying. Either way the client holds at most
// 40 MB at its peak.
TEST_F(LargeFrames, AFrameOfUpTo16MBCostsAtMost40MB) {
    const std::size_t size = ws::frame_limit - 1024;
    const auto around = [&](const std::string& channel, const std::string& payload_head,
                            const std::function<std::string(int)>& item, const std::string& payload_tail) {
        return filled(R"({"type":"voice.join","channel":")" + channel + R"(","payload":)" + payload_head, item,
                      payload_tail + "}", size);
    };
    enum class Fate { Arrives, Logged, Dropped };
    struct Case {
        std::string name;
        std::string text;
        Fate fate;
    };
    const Case cases[] = {
        {"long text", frame_of(size, "long text"), Fate::Arrives},
        {"member list", around("member list", R"({"server_id":"s-1","members":[)", member, "]}"), Fate::Arrives},
        {"history", around("history", R"({"messages":[)", message, "]}"), Fate::Arrives},
        {"small numbers", around("small numbers", R"({"values":[)", [](int i) { return std::to_string(i % 10); }, "]}"),
         Fate::Arrives},
        {"tiny objects", around("tiny objects", "[", [](int) { return "{}"; }, "]"), Fate::Logged},
        {"many keys", around("many keys", "{", [](int i) { return "\"" + numbered("k", i) + "\":0"; }, "}"),
         Fate::Logged},
        {"many texts", around("many texts", "{", [](int i) { return "\"" + numbered("k", i) + "\":\"" + std::string(40, 't') + "\""; }, "}"),
         Fate::Logged},
        {"deep nesting", around("deep nesting", std::string(size / 2 - 100, '['), [](int) { return ""; },
                                std::string(size / 2 - 100, ']')),
         Fate::Dropped},
    };
    // At the frame's caps, a payload of texts builds the most a frame may; one member more is
    // dropped. The frame's own three members count too.
    const auto& caps = api::frame_budget;
    const std::size_t members = caps.members - 3;
    const std::size_t each = (caps.text - 64) / members;
    const auto at_caps = [&](const std::string& channel, std::size_t count) {
        return R"({"type":"voice.join","channel":")" + channel + R"(","payload":{)" + members_of(count, each) + "}}";
    };
    const Case at_the_caps[] = {
        {"at the caps", at_caps("at the caps", members), Fate::Arrives},
        {"past the caps", at_caps("past the caps", members + 1), Fate::Logged},
    };
    for (const auto& c : cases) ASSERT_LE(c.text.size(), ws::frame_limit) << c.name;
    std::vector<const Case*> all;
    for (const auto& c : cases) all.push_back(&c);
    for (const auto& c : at_the_caps) all.push_back(&c);

    auto rx = events.subscribe();
    start(std::numeric_limits<std::size_t>::max());  // the frames come faster than two a second
    for (const Case* each_case : all) {
        const Case& c = *each_case;
        const log::Capture capture;
        backend.push_socket_text(c.text);
        backend.push_socket_text(frame_of(100, "after"));
        const bool arrives = c.fate == Fate::Arrives;
        thread_heap::watch();
        const auto got = frames(rx, arrives ? 2 : 1);
        const long long peak = thread_heap::stop();
        const auto expected = arrives ? std::vector<std::string>{c.name, "after"} : std::vector<std::string>{"after"};
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(capture.text().starts_with("[realtime] dropped a message of " + std::to_string(c.text.size())),
                  c.fate == Fate::Logged)
            << c.name << ": " << capture.text();
        std::printf("%-14s %5.1f MB, peak %6.1f MB\n", c.name.c_str(), static_cast<double>(c.text.size()) / 1e6,
                    static_cast<double>(peak) / 1e6);
        EXPECT_LE(peak, frame_peak_goal) << c.name;
    }
    EXPECT_EQ(backend.socket_tokens().size(), 1u);
    EXPECT_TRUE(waits.empty());
}

// A flood of the longest frames, each pushed as soon as the one two before it arrived, so the
// next is always waiting: each is read and let go before the next, so the client holds no more
// than one frame costs, and the program's resident memory stays under 150 MB (the backend sending
// them and the test pushing them included; under AddressSanitizer its shadow memory and redzones
// too, without its quarantine; under ThreadSanitizer the heap's peak alone).
TEST_F(LargeFrames, AFloodOfTheLongestFramesHoldsNoMoreThanOne) {
    constexpr int frames_sent = 8;
    auto rx = events.subscribe();
    start(std::numeric_limits<std::size_t>::max());
    // The pusher waits for an arrival, or for the reading to end, whichever comes: never longer
    // than the reading lasts.
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool reading = true;
    std::ofstream("/proc/self/clear_refs") << "5";  // the resident peak counts from here
    thread_heap::watch();
    std::thread pusher([&] {
        // A long member list: the socket keeps the whole of it while it reads it.
        const std::string frame = filled(R"({"type":"voice.join","channel":"flood","payload":{"members":[)", member,
                                         "]}}", ws::frame_limit - 1024);
        for (int i = 0; i < frames_sent; ++i) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return arrived >= i - 1 || !reading; });
                if (!reading) return;
            }
            backend.push_socket_text(frame);
        }
    });
    const auto arrived_now = [&] {
        std::lock_guard lock(mutex);
        return arrived;
    };
    run_until(
        io,
        [&] {
            while (auto r = rx.try_recv()) {
                if (!std::holds_alternative<api::RealtimeFrame>(*r)) continue;
                {
                    std::lock_guard lock(mutex);
                    ++arrived;
                }
                changed.notify_one();
            }
            return arrived_now() >= frames_sent;
        },
        120s);
    const long long peak = thread_heap::stop();
    {
        std::lock_guard lock(mutex);
        reading = false;
    }
    changed.notify_one();
    pusher.join();
    const double resident = resident_megabytes();
    std::printf("%d frames of %.1f MB: peak %.1f MB, resident %.1f MB at most\n", frames_sent,
                static_cast<double>(ws::frame_limit) / 1e6, static_cast<double>(peak) / 1e6, resident);
    EXPECT_EQ(arrived_now(), frames_sent);
    EXPECT_LE(peak, frame_peak_goal);
    if (resident_is_bounded) {
        EXPECT_LT(resident, 150.0) << (freed_memory_quarantined()
                                            ? "AddressSanitizer's quarantine keeps freed frames resident: "
                                              "run with ASAN_OPTIONS=quarantine_size_mb=0"
                                            : "");
    }
    EXPECT_EQ(backend.socket_tokens().size(), 1u);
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

// The bound counts every byte of a period, whatever the messages: under it the connection
// stays, past it the connection ends and reopens after the reconnect wait. The socket ships
// with two of the longest messages a second; here the period is an hour, so the four messages
// fall in one on a loaded machine too.
TEST_F(LargeFrames, TheBytesOfASecondAreBoundedWhateverTheMessages) {
    const ws::SocketSettings shipped;
    EXPECT_EQ(shipped.read_limit, 2 * ws::frame_limit);
    EXPECT_EQ(shipped.read_period, 1s);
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
