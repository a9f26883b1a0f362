// The chunk protocol of the "screenshare" channel: how frames are cut, and how the receiver puts
// them together again, ignores what is not its own and refuses what a hostile peer may send.
#include <gtest/gtest.h>

#include <numeric>

#include "media/screenshare/share_chunks.hpp"

namespace q = quorvane;
using q::media::frame_chunks;
using q::media::ShareReceiver;
namespace ev = q::api::call_event;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace {

// The bytes repeat only after 256, and 12000 is no multiple of that: with seed 0 the second chunk
// starts at 32, not 0. Chunks joined in the wrong order therefore give a different frame.
// Different seeds tell frames apart.
Bytes pattern(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return b;
}

// Builds the nine header bytes by hand: tag 0, the frame number in four bytes, then index and
// count in two each, low byte first. It checks nothing, so the cases can form messages that
// frame_chunks would not send.
Bytes chunk(std::uint32_t number, std::uint16_t index, std::uint16_t count, const Bytes& data) {
    Bytes m{0, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number >> 16),
            static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    m.insert(m.end(), data.begin(), data.end());
    return m;
}

// The frames a receiver completed from these messages, in order.
std::vector<Bytes> frames_of(ShareReceiver& r, const std::vector<Bytes>& messages) {
    // Events other than frames, such as statistics, are passed over. The list that take returns
    // lives until the inner loop ends, so the bytes can be moved out of it.
    std::vector<Bytes> out;
    for (const auto& m : messages)
        for (auto& e : r.take(m))
            if (auto* f = std::get_if<ev::StreamFrame>(&e)) out.push_back(std::move(f->bytes));
    return out;
}

}  // namespace

TEST(FrameChunks, AFrameIsCutInto12000ByteChunksWithTheirHeaders) {
    struct Case {
        std::size_t bytes;
        std::vector<std::size_t> data_sizes;
    };
    // An empty frame still gives one chunk, a bare header, so the receiver learns of it. An exact
    // multiple such as 36000 gets no empty chunk at its end.
    for (const Case& c : {Case{0, {0}}, Case{1, {1}}, Case{12000, {12000}}, Case{12001, {12000, 1}},
                          Case{36000, {12000, 12000, 12000}}, Case{30000, {12000, 12000, 6000}}}) {
        const Bytes frame = pattern(c.bytes);
        // The four bytes of the number all differ, so a wrong byte order would show; the header
        // must read 4, 3, 2, 1.
        const auto chunks = frame_chunks(0x01020304, frame);
        ASSERT_EQ(chunks.size(), c.data_sizes.size()) << c.bytes;
        Bytes joined;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const auto& m = chunks[i];
            ASSERT_EQ(m.size(), 9 + c.data_sizes[i]) << c.bytes << " chunk " << i;
            EXPECT_EQ(Bytes(m.begin(), m.begin() + 9),
                      (Bytes{0, 4, 3, 2, 1, static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(chunks.size()), 0}));
            joined.insert(joined.end(), m.begin() + 9, m.end());
        }
        EXPECT_EQ(joined, frame);
    }
}

TEST(ShareReceiver, PutsTheFramesOfTheSenderTogetherWithStatisticsOnceASecond) {
    // The times are handed to the receiver, so a second passes without any waiting.
    const auto t0 = std::chrono::steady_clock::time_point{} + 100s;
    ShareReceiver r({}, t0);
    const Bytes one = pattern(30000, 1), two = pattern(5, 2);
    std::vector<q::api::CallEvent> events;
    // The 30000 bytes make three chunks. The check at the top of each round looks at the events of
    // the chunk before, so those of the last chunk are left for the checks after the loop.
    for (const auto& m : frame_chunks(1, one)) {
        EXPECT_TRUE(events.empty()) << "no frame before its last chunk";
        events = r.take(m, t0 + 500ms);
    }
    ASSERT_EQ(events.size(), 1u) << "half a second: no statistics yet";
    EXPECT_EQ(events[0], q::api::CallEvent(ev::StreamFrame{one}));
    // Five bytes fit into one chunk, which completes its frame just as the second is full. The
    // frame comes first, then the statistics that already count it.
    events = r.take(frame_chunks(2, two)[0], t0 + 1s);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], q::api::CallEvent(ev::StreamFrame{two}));
    const auto& stats = std::get<ev::ShareStats>(events[1]).stats;
    EXPECT_FLOAT_EQ(stats.fps, 2.0f);
    // Only frame data counts, without the chunk headers: 30000 + 5 bytes in one second are 240.04
    // kbit. The frame size below is that of the latest frame, not an average.
    EXPECT_FLOAT_EQ(stats.kbps, 30005 * 8 / 1000.0f);
    EXPECT_EQ(stats.frame_bytes, 5u);
    EXPECT_FALSE(stats.system_audio);
    EXPECT_FALSE(r.in_progress());
}

TEST(ShareReceiver, AChunkOutOfTurnDropsItsFrameAndTheNextFrameStillArrives) {
    const Bytes a = pattern(12000, 1), b = pattern(12000, 2), c = pattern(10, 3);
    const Bytes whole = [&] {
        Bytes w = a;
        w.insert(w.end(), b.begin(), b.end());
        w.insert(w.end(), c.begin(), c.end());
        return w;
    }();
    struct Case {
        const char* what;
        std::vector<Bytes> messages;
        std::vector<Bytes> frames;
    };
    // A repeated chunk drops the frame although all its data came, because index 2 was due. If the
    // changed count of 2 were accepted, chunk 1 would look like the last one and complete a wrong
    // frame of 24000 bytes. Index 65535 is the edge where adding one in 16 bits gives 0.
    const std::vector<Case> cases{
        {"in order", {chunk(5, 0, 3, a), chunk(5, 1, 3, b), chunk(5, 2, 3, c)}, {whole}},
        {"chunk 1 lost", {chunk(5, 0, 3, a), chunk(5, 2, 3, c)}, {}},
        {"chunk 1 twice", {chunk(5, 0, 3, a), chunk(5, 1, 3, b), chunk(5, 1, 3, b), chunk(5, 2, 3, c)}, {}},
        {"swapped", {chunk(5, 0, 3, a), chunk(5, 2, 3, c), chunk(5, 1, 3, b)}, {}},
        {"no first chunk", {chunk(5, 1, 3, b), chunk(5, 2, 3, c)}, {}},
        {"the count changes", {chunk(5, 0, 3, a), chunk(5, 1, 2, b)}, {}},
        {"frame 6 discards frame 5", {chunk(5, 0, 3, a), chunk(6, 0, 1, c)}, {c}},
        {"the rest of a dropped frame is passed over, the next frame arrives",
         {chunk(5, 0, 3, a), chunk(5, 2, 3, c), chunk(5, 1, 3, b), chunk(6, 0, 1, c)}, {c}},
        {"a count of 0 completes nothing", {chunk(7, 0, 0, c)}, {}},
        {"index 65535 never completes", {chunk(7, 65535, 65535, c)}, {}},
        {"an empty one-chunk frame", {chunk(8, 0, 1, {})}, {Bytes{}}},
    };
    for (const auto& k : cases) {
        // A new receiver for each case, so that no half-built frame carries over.
        ShareReceiver r;
        EXPECT_EQ(frames_of(r, k.messages), k.frames) << k.what;
    }
}

TEST(ShareReceiver, AFrameBeyondTheLimitsIsDroppedBeforeItIsBuffered) {
    // Two full chunks and one of 6000 bytes reach both limits at once.
    const q::media::ReceiveLimits limits{.max_frame_bytes = 30000, .max_chunks = 3};
    const Bytes full = pattern(12000), over = pattern(12001);
    struct Case {
        const char* what;
        std::vector<Bytes> messages;
        std::size_t frames;
    };
    // Each refusal has a single cause. The header does not give the frame's size, so 30001 bytes
    // show only at the third chunk. The four chunks carry just four bytes and fail by their count;
    // the 12001 bytes are within the frame limit and fail by the chunk's length.
    const std::vector<Case> cases{
        {"at the limits", {chunk(1, 0, 3, full), chunk(1, 1, 3, full), chunk(1, 2, 3, pattern(6000))}, 1},
        {"one byte beyond the frame limit", {chunk(1, 0, 3, full), chunk(1, 1, 3, full), chunk(1, 2, 3, pattern(6001))}, 0},
        {"more chunks than allowed", {chunk(1, 0, 4, pattern(1)), chunk(1, 1, 4, pattern(1)), chunk(1, 2, 4, pattern(1)),
                                      chunk(1, 3, 4, pattern(1))}, 0},
        {"a chunk longer than 12000 bytes", {chunk(1, 0, 1, over)}, 0},
    };
    for (const auto& k : cases) {
        ShareReceiver r(limits);
        EXPECT_EQ(frames_of(r, k.messages).size(), k.frames) << k.what;
        // Holds after a completed frame and after a dropped one: neither leaves a frame open.
        EXPECT_FALSE(r.in_progress()) << k.what;
    }
    // The shipped limits hold a frame of 4 MiB and refuse one byte more.
    ShareReceiver shipped;
    // This makes 350 chunks, the last with 6304 bytes. One byte more still makes 350, so the
    // second frame is refused for its size and not for its number of chunks.
    const Bytes big = pattern(4 * 1024 * 1024);
    EXPECT_EQ(frames_of(shipped, frame_chunks(1, big)).size(), 1u);
    Bytes bigger = big;
    bigger.push_back(1);
    EXPECT_EQ(frames_of(shipped, frame_chunks(2, bigger)).size(), 0u);
}

TEST(ShareReceiver, ControlMessagesAndWhatIsNotItsOwn) {
    struct Case {
        const char* what;
        Bytes message;
        std::vector<q::api::CallEvent> events;
    };
    // After the tag comes the count, low byte first: 0x01E0 is 480. With two bytes a sample the
    // full message is 3 + 960 = 963 bytes, so 900 falls short of what it announces.
    Bytes audio_short{4, 0xE0, 0x01};  // 480 samples announced
    audio_short.resize(900);
    Bytes audio_full = audio_short;
    audio_full.resize(963);
    // The tag in the first byte decides what a message is. The last case has tag 0 but is one byte
    // short of the nine-byte header.
    const std::vector<Case> cases{
        {"the end of the peer's share", {1}, {ev::StreamEnded{}}},
        {"the peer muted our sound", {2}, {ev::PeerStreamAudio{true}}},
        {"the peer unmuted it", {3}, {ev::PeerStreamAudio{false}}},
        {"what the share shows: no event", {5, 1}, {}},
        {"the peer hung up", {6}, {ev::Ended{.peer_left = true}}},
        {"system audio: no event", audio_full, {}},
        {"system audio shorter than its count", audio_short, {}},
        {"empty", {}, {}},
        {"another tag", {7, 1, 2}, {}},
        {"a chunk of 8 bytes", {0, 1, 0, 0, 0, 0, 0, 1}, {}},
    };
    for (const auto& k : cases) {
        ShareReceiver r;
        EXPECT_EQ(r.take(k.message), k.events) << k.what;
    }
    // The end drops a frame in progress.
    ShareReceiver r;
    // The second chunk would have completed the frame, so getting nothing after the end shows that
    // the first one was dropped.
    EXPECT_TRUE(r.take(chunk(1, 0, 2, pattern(10))).empty());
    EXPECT_EQ(r.take(Bytes{1}), std::vector<q::api::CallEvent>{ev::StreamEnded{}});
    EXPECT_TRUE(r.take(chunk(1, 1, 2, pattern(10))).empty());
}

TEST(ShareReceiver, AFrameSaysWhetherTheShareShowsAWindowUntilTheShareEnds) {
    using Kind = q::api::ShareSource::Kind;
    const Bytes one = pattern(10, 1);
    ShareReceiver r;
    auto window_of_frame = [&](std::uint32_t number) {
        // Ten bytes fit into one chunk, so the first message is the whole frame.
        const auto events = r.take(frame_chunks(number, one)[0]);
        EXPECT_EQ(events.size(), 1u);
        // A failed expectation does not leave the lambda, so the empty check must come before
        // events[0] is read.
        return !events.empty() && std::get<ev::StreamFrame>(events[0]).window;
    };
    EXPECT_FALSE(window_of_frame(1)) << "a share that says nothing shows a screen";
    // The message gives no event of its own; it shows only in the flag of the frames that follow.
    EXPECT_TRUE(r.take(q::media::share_kind_message(Kind::Window)).empty());
    EXPECT_TRUE(window_of_frame(2));
    // A new share that shows a screen, without an end in between.
    r.take(q::media::share_kind_message(Kind::Monitor));
    EXPECT_FALSE(window_of_frame(3));
    // The share has to show a window again before the end. After the monitor message the flag was
    // already false, and the next check would pass even if the end reset nothing.
    r.take(q::media::share_kind_message(Kind::Window));
    r.take(Bytes{1});
    EXPECT_FALSE(window_of_frame(4)) << "the end forgets what the share showed";
    // Pins the bytes on the wire, tag 5 and then 1 for a window, which the other side relies on.
    EXPECT_EQ(q::media::share_kind_message(Kind::Window), (Bytes{5, 1}));
}
