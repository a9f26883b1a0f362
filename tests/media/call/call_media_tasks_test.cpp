/*
 * Checks the pieces a call's media is built from: numbering and sending audio packets, reading
 * received ones, sizing the playback buffer, statistics, server lists, signalling texts and
 * connection events. Most pieces are plain functions or small state structs, fed with made-up
 * times and values so that results are exact. The senders run on a real runtime with real sleeps,
 * and their checks therefore use time bounds. The signalling tests run against a scripted backend
 * in a call world, where candidates pass through channels to a forwarder and are read back as the
 * other member.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "call_world.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/call/share_control.hpp"
#include "records/voice_controls.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {
namespace {

using namespace std::chrono_literals;

using SentPackets = std::vector<std::pair<std::chrono::steady_clock::time_point, std::vector<std::uint8_t>>>;

// Ten packets of 3 bytes, a pause of two idle periods, then one more: each numbered after the
// last, with one or two keepalives (no payload) in the pause, each after an idle period.
void expect_packets_then_keepalives(const SentPackets& out, std::chrono::milliseconds idle) {
    // Eleven packets and at least one keepalive. The later index arithmetic relies on this size; a
    // failed assertion here leaves only this helper, not the calling test.
    ASSERT_GE(out.size(), 12u);
    // The sequence number is big-endian in bytes 2 and 3 of the header.
    auto seq = [](const auto& p) { return (p[2] << 8) | p[3]; };
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(seq(out[i].second), int(i)) << i;
    // Twelve bytes of header and three of payload.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i].second.size(), 15u) << "no keepalive while packets flow";
    EXPECT_EQ(out.back().second.size(), 15u);
    EXPECT_EQ(out.back().second.back(), 10);
    // Whatever is not one of the eleven real packets must be a keepalive.
    const std::size_t keepalives = out.size() - 11;
    EXPECT_GE(keepalives, 1u);
    // Callers pause for two idle periods plus 150 ms: with 300 ms idle that is 750 ms, room for
    // keepalives near 300 and 600 but not for one at 900.
    EXPECT_LE(keepalives, 2u);
    // Runs over the keepalives alone. The final packet is left out because it goes out when it is
    // made, however soon after a keepalive that is.
    for (std::size_t i = 10; i + 1 < out.size(); ++i) {
        EXPECT_EQ(out[i].second.size(), 12u) << "a keepalive has no payload";
        EXPECT_GE(out[i].first - out[i - 1].first, idle) << "only after an idle period";
    }
}

TEST(CallRtp, FirstPacketCarriesTheMarkerAndTheTenthSequenceNineAtTimestamp4320) {
    RtpSendState state;
    std::vector<std::vector<std::uint8_t>> sent;
    const std::vector<std::uint8_t> payload(244, 0xA7);
    // The state carries the numbering from one packet to the next, so the order of the calls is
    // the order on the wire.
    for (int i = 0; i < 10; ++i) sent.push_back(next_rtp_packet(state, payload));
    auto seq = [](const auto& p) { return (p[2] << 8) | p[3]; };
    // The timestamp is big-endian in bytes 4 to 7. The first byte is widened before its shift so
    // that a high bit does not land in the sign of an int.
    auto ts = [](const auto& p) { return std::uint32_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]; };
    EXPECT_EQ(sent[0][0], 0x80);  // version 2, no padding, no extension, no CSRC
    EXPECT_EQ(sent[0][1], 0x80);  // the marker, payload type 0 for the track to fill in
    EXPECT_EQ(seq(sent[0]), 0);
    EXPECT_EQ(ts(sent[0]), 0u);
    // The marker is gone from the second packet on; it flags the start of the stream alone.
    EXPECT_EQ(sent[1][1], 0x00);
    EXPECT_EQ(seq(sent[9]), 9);
    // The timestamp starts at 0 and grows by 480 per packet, so the tenth stands at 9 × 480.
    EXPECT_EQ(ts(sent[9]), 4320u);
    EXPECT_EQ(sent[9].size(), 12u + 244u);
    // Both counters wrap.
    RtpSendState late{0xFFFF, 0xFFFFFFFFu - 479, false};
    // The state holds the numbers of the packet about to go out. Starting at 65535 and at 480
    // below the 32-bit wrap, one packet takes both counters to exactly 0.
    next_rtp_packet(late, payload);
    EXPECT_EQ(late.sequence, 0);
    EXPECT_EQ(late.timestamp, 0u);
}

// What goes to the track: the microphone's packets in order, and empty ones only once nothing
// came for the idle period, each numbered after the last.
TEST(CallRtp, PacketsGoOutAsTheyComeAndKeepalivesOnlyAfterAnIdlePeriod) {
    using Clock = std::chrono::steady_clock;
    // Shared by pointer with the send callback, which runs on the runtime's threads while the test
    // still holds its own reference.
    struct Sent {
        std::mutex m;
        std::vector<std::pair<Clock::time_point, std::vector<std::uint8_t>>> packets;
    };
    auto sent = std::make_shared<Sent>();
    constexpr auto idle = 300ms;
    runtime::Runtime rt(2);
    auto [tx, rx] = runtime::make_channel<std::vector<std::uint8_t>>();
    auto task = runtime::spawn(rt.executor(), send_rtp(std::move(rx), [sent](std::vector<std::uint8_t> p) {
        std::lock_guard lock(sent->m);
        sent->packets.emplace_back(Clock::now(), std::move(p));
    }, idle));
    for (int i = 0; i < 10; ++i) {
        // The payload bytes carry the index, so the last packet can be told apart by its value 10.
        tx.send(std::vector<std::uint8_t>(3, std::uint8_t(i)));
        std::this_thread::sleep_for(20ms);
    }
    // The silence in which the keepalives are due; the 150 ms lets the second one arrive on a slow
    // machine without leaving room for a third.
    std::this_thread::sleep_for(2 * idle + 150ms);
    // Queued just before the sending end is dropped: the task must still deliver it and only then
    // finish.
    tx.send(std::vector<std::uint8_t>(3, 10));
    { auto drop = std::move(tx); }
    // Waits up to 5 s for the task to end by itself, so that a hang shows as a failed check and
    // not as a stuck test.
    for (int i = 0; i < 500 && !task.is_finished(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(task.is_finished()) << "the sender ends with its packets";
    rt.shutdown();

    std::lock_guard lock(sent->m);
    expect_packets_then_keepalives(sent->packets, idle);
}

// The call's own sender: the microphone's thread writes each packet itself, at once and in order,
// and the keepalive beside it sends an empty one only once nothing went out for the idle period.
TEST(CallRtp, TheCallSenderWritesOnTheMicrophonesThreadAndKeepsTheLinkAlive) {
    using Clock = std::chrono::steady_clock;
    struct Sent {
        std::mutex m;
        std::vector<std::pair<Clock::time_point, std::vector<std::uint8_t>>> packets;
        // Filled together with the packets under one lock, so equal indexes belong to the same
        // packet.
        std::vector<std::thread::id> threads;
    };
    auto sent = std::make_shared<Sent>();
    constexpr auto idle = 300ms;
    runtime::Runtime rt(2);
    auto sender = std::make_shared<RtpSender>([sent](std::vector<std::uint8_t> p) {
        std::lock_guard lock(sent->m);
        sent->packets.emplace_back(Clock::now(), std::move(p));
        sent->threads.push_back(std::this_thread::get_id());
    });
    // Shares the sender with the microphone thread, so both draw their sequence numbers from one
    // state; separate ones would give duplicates.
    auto keeping = runtime::spawn(rt.executor(), keep_rtp_alive(sender, idle));
    std::thread microphone([&] {
        for (int i = 0; i < 10; ++i) {
            sender->send(std::vector<std::uint8_t>(3, std::uint8_t(i)));
            std::this_thread::sleep_for(20ms);
        }
        std::this_thread::sleep_for(2 * idle + 150ms);
        sender->send(std::vector<std::uint8_t>(3, 10));
    });
    // Taken before the join, because a joined thread object no longer has the id.
    const auto mic_thread = microphone.get_id();
    microphone.join();
    // The sender has no queue whose end could finish the keepalive, so it is aborted before the
    // results are read.
    keeping.abort();
    rt.shutdown();

    std::lock_guard lock(sent->m);
    expect_packets_then_keepalives(sent->packets, idle);
    ASSERT_GE(sent->threads.size(), 10u);
    // The first ten are packets sent without a pause; keepalives follow them and come from the
    // runtime's threads.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(sent->threads[i], mic_thread) << "written where it was made";
}

TEST(CallRtp, PayloadSkipsCsrcsAndExtensionAndDropsPadding) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> packet;
        std::optional<std::vector<std::uint8_t>> payload;
    };
    // A bare 12-byte header: version 2 in the first byte, payload type 111, sequence 1.
    const std::vector<std::uint8_t> head{0x80, 111, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4};
    // Replaces the first byte, which holds version, padding flag, extension flag and CSRC count,
    // and appends what follows the fixed header.
    auto with = [&](std::uint8_t first, std::vector<std::uint8_t> rest) {
        std::vector<std::uint8_t> p = head;
        p[0] = first;
        p.insert(p.end(), rest.begin(), rest.end());
        return p;
    };
    // Each CSRC takes 4 bytes. An extension takes 4 bytes plus 4 for each word its length field
    // names, so 8 bytes go before the 9. The last padding byte counts itself: of 9, 0, 2 two bytes
    // go and the 9 stays. A count that reaches past the end, 3 CSRCs with 2 bytes left, gives no
    // payload instead of a short one.
    const Case cases[] = {
        {"plain", with(0x80, {9, 8}), std::vector<std::uint8_t>{9, 8}},
        {"one CSRC", with(0x81, {0, 0, 0, 7, 9}), std::vector<std::uint8_t>{9}},
        {"extension of one word", with(0x90, {0xBE, 0xDE, 0, 1, 1, 2, 3, 4, 9}), std::vector<std::uint8_t>{9}},
        {"padding of two", with(0xA0, {9, 0, 2}), std::vector<std::uint8_t>{9}},
        {"too short", {0x80, 111, 0}, std::nullopt},
        {"not version 2", with(0x40, {9}), std::nullopt},
        {"CSRCs beyond the end", with(0x83, {0, 0}), std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = rtp_payload(c.packet);
        // Stops on a mismatch, since the lines below read both optionals.
        ASSERT_EQ(got.has_value(), c.payload.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(std::vector<std::uint8_t>(got->begin(), got->end()), *c.payload) << c.name;
        }
    }
}

TEST(CallReceive, JitterFollowsTheChangeOfTransitTimes) {
    ArrivalJitter j;
    // An arbitrary start; only differences between arrivals matter, as with the timestamp that
    // begins at 7.
    auto t = std::chrono::steady_clock::time_point{} + 1h;
    std::uint32_t ts = 7;
    // 480 timestamp units per 20 ms make a 24 kHz clock. Arrival and timestamp advance together,
    // so the transit time never changes and the jitter stays 0.
    for (int i = 0; i < 5; ++i, t += 20ms, ts += 480) j.arrive(t, ts);
    EXPECT_FLOAT_EQ(j.jitter_ms, 0.0f);
    t += 40ms;  // 40 ms late
    j.arrive(t, ts);
    // The transit time changed by 40 ms and the estimate moves a sixteenth of the way there: 40 /
    // 16 = 2.5.
    EXPECT_NEAR(j.jitter_ms, 2.5f, 1e-3);
    // The clock was 40 ms behind plan and the next packet is due 20 ms later, so it arrives 20 ms
    // before the previous arrival time plus its 40 ms delay is made up. The transit time falls by
    // 40 ms, and the size of the change counts, not its sign.
    t -= 20ms;  // the next on time again
    ts += 480;
    j.arrive(t, ts);
    EXPECT_NEAR(j.jitter_ms, 2.5f + (40.0f - 2.5f) * 0.0625f, 1e-3);
    // A lost packet is no jitter: the next comes 40 ms later with a timestamp 40 ms on.
    const float before = j.jitter_ms;
    t += 40ms;
    ts += 960;
    j.arrive(t, ts);
    // 960 units are 40 ms, so the transit time is unchanged and the estimate just decays by a
    // sixteenth.
    EXPECT_NEAR(j.jitter_ms, before * (1 - 0.0625f), 1e-3);
}

TEST(CallReceive, SequenceGivesTheLostPacketsAndDropsStaleOnes) {
    struct Step {
        std::uint16_t sequence;
        // The packets missing before this one, or nothing when the packet itself must be dropped.
        std::optional<std::uint32_t> lost;
    };
    // The 0 after 65535 is the next number, not a step back. From 0 to 2 one is lost, and from 2
    // to 6 three are. A repeated 2 and a late 1 are refused. The jump from 7 to 20 is accepted but
    // reports no loss, although 12 numbers are skipped; after 21 a 10 is stale, and refusing it
    // does not disturb the following 22.
    const Step steps[] = {{65534, 0}, {65535, 0}, {0, 0},  {2, 1},  {2, {}},   {1, {}},
                          {6, 3},     {7, 0},     {20, 0}, {21, 0}, {10, {}}, {22, 0}};
    PacketSequence s;
    // One tracker takes the steps in order, so a row's result depends on the rows above it.
    for (const Step& step : steps) EXPECT_EQ(s.admit(step.sequence), step.lost) << step.sequence;
}

TEST(CallReceive, DepthHoldsAPacketAReadAndTheJitterMarginWithinItsBounds) {
    struct Case {
        float jitter, delay;
        std::size_t read, target;
    };
    // Counted in samples at 24 per millisecond: a packet of 480, the speaker's read, and a margin
    // of four times the jitter but at least 120. With 200 ms of jitter the margin alone would be
    // 800 ms, so the sum stops at 12000. The network allowance is added after that limit, which is
    // why the last row exceeds it, and a negative allowance counts as 0.
    const Case cases[] = {
        {0, 0, 240, 480 + 240 + 120},       // calm: the 5 ms floor
        {10, 0, 240, 480 + 240 + 24 * 40},  // 4 × jitter
        {0, 0, 960, 480 + 960 + 120},       // a speaker that reads 40 ms at once
        {200, 0, 240, 24 * 500},            // at most 500 ms
        {0, 50, 240, 840 + 1200},           // the lossy network's allowance on top
        {0, -20, 240, 840},
        {1000, 460, 240, 12'000 + 24 * 460},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call_buffer_target(c.jitter, c.delay, c.read), c.target) << c.jitter << " " << c.delay << " " << c.read;
}

TEST(CallReceive, PeerGainScalesWithASoftClipAndOneLeavesSamplesAlone) {
    std::vector<std::int16_t> s{16384, -16384, 1000, 32767, -32768};
    auto doubled = s;
    apply_peer_gain(doubled, 2.0f);
    // Doubled, 16384 is 1.0 of full scale. Above 0.82 the excess x is bent to 0.18 · x / (x +
    // 0.18): x is 0.18 here, which gives 0.82 + 0.09 = 0.91, or 29818.
    EXPECT_EQ(doubled[0], 29818);
    EXPECT_EQ(doubled[1], -29818);
    // Below the bend the gain is plain multiplication, so quiet samples are exact.
    EXPECT_EQ(doubled[2], 2000);
    EXPECT_EQ(doubled[3], static_cast<std::int16_t>(std::lround(32767 * (0.82 + 0.18 * 1.18 / 1.36))));
    auto same = s;
    // A gain of 1 must bypass the curve altogether: 32767 lies above the bend and would otherwise
    // come out as 29818.
    apply_peer_gain(same, 1.0f);
    EXPECT_EQ(same, s);
    auto loud = s;
    apply_peer_gain(loud, 5.0f);  // the volume slider's top: never beyond 0.98 of full scale
    // The curve alone would take a full-scale sample at gain 5 to about 0.993, so this bound needs
    // a limit of its own. The cast to int keeps the absolute value of -32768 in range.
    for (auto v : loud) EXPECT_LE(std::abs(int(v)), 32112);
    auto silent = s;
    apply_peer_gain(silent, 0.0f);
    EXPECT_EQ(silent, std::vector<std::int16_t>(5, 0));

    api::VoiceGains gains;
    EXPECT_EQ(call_peer_gain(&gains), std::nullopt) << "no entry: no gain step";
    gains.gains["u-bob"] = 3.0f;
    EXPECT_EQ(call_peer_gain(&gains), std::nullopt) << "a voice member's gain is not the call's";
    // The call's gain is stored under the key "*", beside the entries named by member.
    gains.gains["*"] = 1.5f;
    EXPECT_EQ(call_peer_gain(&gains), 1.5f);
}

TEST(CallStats, NetworkDelayFromTheRemoteReport) {
    struct Case {
        std::optional<double> rtt;
        double lost;
        float delay;
    };
    // Half of the round trip beyond 150 ms, at most 400, plus 60 when more than 5 percent is lost.
    // For 250 ms and 10 percent that is 50 + 60 = 110; for 1200 ms the half would be 525, so 400 +
    // 60 = 460. Exactly 5 percent adds nothing, and a missing round trip still leaves the loss
    // part.
    const Case cases[] = {
        {0.100, 0, 0},  {0.250, 0, 50}, {0.250, 0.10, 110}, {1.2, 0.10, 460}, {0.150, 0, 0},
        {0.1505, 0, 0.25f}, {{}, 0.05, 0}, {{}, 0.06, 60},
    };
    // A row without a round trip shows as -1 in a failure message.
    for (const Case& c : cases) EXPECT_NEAR(network_delay_from({c.rtt, c.lost}), c.delay, 1e-3) << c.rtt.value_or(-1);
}

TEST(CallStats, ShareWindowGivesItsRatesOncePerSecondOfFrames) {
    using std::chrono::steady_clock;
    const auto t0 = steady_clock::time_point{} + 100s;
    ShareStatsWindow w{t0};
    // Seven frames, 125 ms apart, end at 0.875 s, so the window is still open and gives nothing.
    for (int i = 1; i < 8; ++i) EXPECT_EQ(w.record(40'000, true, t0 + i * 125ms), std::nullopt);
    const auto stats = w.record(40'000, true, t0 + 1s);  // the eighth frame closes the window at 1.0 s
    ASSERT_TRUE(stats.has_value());
    EXPECT_FLOAT_EQ(stats->fps, 8.0f);
    // Eight frames of 40000 bytes are 2,560,000 bits in one second.
    EXPECT_FLOAT_EQ(stats->kbps, 2560.0f);
    EXPECT_EQ(stats->frame_bytes, 40'000u);
    EXPECT_TRUE(stats->system_audio);
    // The closing frame is counted in the finished window, so the new one starts empty and at that
    // frame's time.
    EXPECT_EQ(w.frames, 0u);
    EXPECT_EQ(w.bytes, 0u);
    EXPECT_EQ(w.started, t0 + 1s);
    // A stall: nothing for 3 s, then the first frame closes the window with the low rate of it all.
    const auto after = w.record(1'000, false, t0 + 4s);
    ASSERT_TRUE(after.has_value());
    // The rate is divided by the real length of the window, 3 s, and not by a nominal second: one
    // frame gives a third, and 8000 bits give 8/3 kbit/s.
    EXPECT_NEAR(after->fps, 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(after->kbps, 8.0f / 3.0f, 1e-5);
    EXPECT_FALSE(after->system_audio);
}

// Sets environment variables for one test and puts back what was there.
class Environment {
public:
    void set(const char* name, const char* value) {
        // The text is copied before the change, since setting a variable may invalidate the
        // pointer that getenv returned.
        const char* old = std::getenv(name);
        // An absent variable is kept apart from an empty one, so the destructor can remove it
        // again instead of leaving it set to nothing.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~Environment() {
        // Goes backwards because a test may set one name several times: the first saved entry
        // holds the value from before the test and must be written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }

private:
    // One entry per call of set, in call order, repeated names included.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(CallIceServers, TenPublicStunServersAndTurnOnlyFromTheEnvironment) {
    Environment env;
    // Clears what the machine running the test may have set, otherwise the built-in list would not
    // be the one seen.
    env.set("QUORVANE_ICE_SERVERS", nullptr);
    env.set("TURN_URL", nullptr);
    env.set("TURN_USERNAME", nullptr);
    env.set("TURN_CREDENTIAL", nullptr);
    auto servers = call_ice_servers();
    ASSERT_EQ(servers.size(), 1u) << "no TURN server is built in";
    ASSERT_EQ(servers[0].urls.size(), 10u);
    EXPECT_TRUE(servers[0].username.empty() && servers[0].credential.empty());
    int ports[3] = {0, 0, 0};
    for (const auto& url : servers[0].urls) {
        EXPECT_TRUE(url.starts_with("stun:")) << url;
        // Adds 1 when the port matches. The three sums below make ten, so each address has one of
        // these ports.
        ports[0] += url.ends_with(":19302");
        ports[1] += url.ends_with(":443");
        ports[2] += url.ends_with(":3478");
    }
    EXPECT_EQ(ports[0], 5);
    EXPECT_EQ(ports[1], 1);
    EXPECT_EQ(ports[2], 4);
    // The order of the list is part of the check: the port 443 entry comes sixth.
    EXPECT_TRUE(servers[0].urls[0].ends_with(":19302") && servers[0].urls[5].ends_with(":443"));

    env.set("TURN_URL", "turn:turn.example:3478");
    env.set("TURN_USERNAME", "ann");
    env.set("TURN_CREDENTIAL", "");
    EXPECT_EQ(turn_server_from_env(), std::nullopt) << "an empty credential gives no server";
    env.set("TURN_CREDENTIAL", "s3cret");
    EXPECT_EQ(turn_server_from_env(), (webrtc::IceServer{{"turn:turn.example:3478"}, "ann", "s3cret"}));
    // The STUN list stays one entry, and the TURN server becomes a second one beside it.
    EXPECT_EQ(call_ice_servers().size(), 2u);

    // The environment replaces the STUN list; empty means none (host candidates only).
    env.set("TURN_URL", "");
    env.set("QUORVANE_ICE_SERVERS", "");
    EXPECT_TRUE(call_ice_servers().empty());
    // The space after the comma must not become part of the second address.
    env.set("QUORVANE_ICE_SERVERS", "stun:a.example:1, stun:b.example:2");
    ASSERT_EQ(call_ice_servers().size(), 1u);
    EXPECT_EQ(call_ice_servers()[0].urls, (std::vector<std::string>{"stun:a.example:1", "stun:b.example:2"}));
}

TEST(CallTexts, DescriptionsAndCandidatesTravelAsW3cJson) {
    const webrtc::SessionDescription offer{"offer", "v=0\r\n"};
    // The keys come out in alphabetical order, so the text can be compared as a whole.
    EXPECT_EQ(description_text(offer), R"({"sdp":"v=0\r\n","type":"offer"})");
    EXPECT_EQ(read_description_text(description_text(offer)), offer);
    // None of these may throw: empty text, JSON that is no object, a missing sdp, a type that is
    // not accepted and a type that is not a string all give no description.
    for (const char* bad : {"", "[]", R"({"type":"offer"})", R"({"type":"rollback","sdp":""})", R"({"type":1,"sdp":""})"})
        EXPECT_EQ(read_description_text(bad), std::nullopt) << bad;

    const webrtc::IceCandidateInit full{"candidate:1 1 UDP 1 192.0.2.2 5000 typ host", "0", 0, "uf"};
    EXPECT_EQ(candidate_text(full),
              R"({"candidate":"candidate:1 1 UDP 1 192.0.2.2 5000 typ host","sdpMLineIndex":0,"sdpMid":"0","usernameFragment":"uf"})");
    EXPECT_EQ(read_candidate_text(candidate_text(full)), full);
    // Absent fields are written as null rather than left out, and null must read back as absent
    // for the round trip to hold.
    const webrtc::IceCandidateInit bare{"candidate:x", {}, {}, {}};
    EXPECT_EQ(candidate_text(bare), R"({"candidate":"candidate:x","sdpMLineIndex":null,"sdpMid":null,"usernameFragment":null})");
    EXPECT_EQ(read_candidate_text(candidate_text(bare)), bare);
    // The candidate line is the one field a text cannot do without.
    EXPECT_EQ(read_candidate_text(R"({"sdpMid":"0"})"), std::nullopt);
    EXPECT_EQ(read_candidate_text("candidate:1"), std::nullopt);
}

TEST(CallIce, EachCandidateKeyIsTakenOnce) {
    const std::string x = candidate_text({"candidate:1 1 UDP 1 192.0.2.2 5000 typ host", "0", 0, {}});
    const std::string garbage = "not a candidate";
    AppliedCandidates applied;
    // A realtime message has no row id, so its key is made from the text; the same text therefore
    // always meets the same key.
    const std::string ws = AppliedCandidates::realtime_key(x);
    EXPECT_TRUE(applied.take(ws, &x)) << "a realtime candidate";
    EXPECT_FALSE(applied.take(ws, &x)) << "the same text again by realtime";
    EXPECT_TRUE(applied.take("row-1", &x)) << "the same text as a polled row: another key";
    // Refused because the text does not read, yet the key is used up all the same, as the next
    // check with a good text shows.
    EXPECT_FALSE(applied.take("row-2", &garbage));
    EXPECT_FALSE(applied.take("row-2", &x)) << "a row that did not read is never tried again";
    EXPECT_FALSE(applied.take("row-3", nullptr)) << "a row without a candidate text";
    EXPECT_FALSE(applied.take("row-3", &x));
    // The realtime key and three rows: failed attempts are remembered like successful ones.
    EXPECT_EQ(applied.keys.size(), 4u);
}

TEST(CallShareControl, OneByteMessagesAndWhatThePeersMean) {
    EXPECT_EQ(stream_muted_byte(true), 2);
    EXPECT_EQ(stream_muted_byte(false), 3);
    using Events = std::vector<api::CallEvent>;
    // Builds a new receiver for each message, so no result depends on a message before it.
    const auto of = [](std::vector<std::uint8_t> message) { return ShareReceiver().take(message); };
    EXPECT_EQ(of({1}), Events{api::call_event::StreamEnded{}});
    EXPECT_EQ(of({2}), Events{api::call_event::PeerStreamAudio{true}});
    EXPECT_EQ(of({3}), Events{api::call_event::PeerStreamAudio{false}});
    // Only the first byte counts: a longer control message means the same.
    EXPECT_EQ(of({1, 0}), Events{api::call_event::StreamEnded{}});
    // Unknown first bytes and an empty message give no event, and the empty one must not be read
    // at index 0.
    for (const std::vector<std::uint8_t>& other : {std::vector<std::uint8_t>{0}, {4}, {}}) EXPECT_EQ(of(other), Events{});
}

TEST(CallConnectionState, WhatEachStateReports) {
    using S = webrtc::PeerConnectionState;
    // One connection goes through the states in turn, so the flag set by Connected is tested after
    // states that must leave it alone.
    CallConnection c;
    EXPECT_EQ(on_call_connection_state(c, S::New), std::nullopt);
    EXPECT_EQ(on_call_connection_state(c, S::Connecting), std::nullopt);
    EXPECT_EQ(on_call_connection_state(c, S::Unspecified), std::nullopt);
    EXPECT_FALSE(c.connected);
    EXPECT_EQ(on_call_connection_state(c, S::Connected), api::CallEvent(api::call_event::Connected{}));
    EXPECT_TRUE(c.connected);
    // A disconnect already ends the call, in the same way as a close; only Failed is reported as a
    // lost connection.
    EXPECT_EQ(on_call_connection_state(c, S::Disconnected), api::CallEvent(api::call_event::Ended{}));
    EXPECT_EQ(on_call_connection_state(c, S::Closed), api::CallEvent(api::call_event::Ended{}));
    EXPECT_EQ(on_call_connection_state(c, S::Failed), api::CallEvent(api::call_event::Failed{api::call_event::Failed::Kind::ConnectionLost}));
    EXPECT_EQ(webrtc::ice_state_name(webrtc::IceConnectionState::Unspecified), "Unspecified");
    EXPECT_EQ(webrtc::ice_state_name(webrtc::IceConnectionState::Checking), "checking");
}

// The backend's answer to a call it did not take reaches the state as the failure it stands
// for: a refusal's status with the backend's message, the client's own words without a status,
// and a backend out of reach as a kind of its own. The words are the state's to make.
TEST(CallSignalling, ACallTheBackendDidNotTakeSaysWhyByItsFailure) {
    using Failed = api::call_event::Failed;
    using Kind = Failed::Kind;
    testing::CallWorld w;
    const api::BackendObject start{{"conversationId", std::string("d1")}, {"calleeId", std::string("u-bob")},
                                   {"offerSdp", std::string(R"({"type":"offer","sdp":"v=0"})")}};
    // The replies are scripted for the same request, so the rows differ only in what the backend
    // says. In the last row the request succeeds but its empty object names no call, and the
    // failure then has no status.
    const struct Case {
        const char* what;
        fixtures::Reply reply;
        Failed failed;
    } cases[] = {
        {"a refusal", fixtures::Reply::json({{"error", "You cannot call this user"}}, 403),
         {.kind = Kind::Refused, .text = "You cannot call this user", .status = 403}},
        // The client's stand-in for an empty body.
        {"a refusal without words", fixtures::Reply::text(409, ""), {.kind = Kind::Refused, .text = "request failed", .status = 409}},
        {"a server's failure", fixtures::Reply::text(503, "down"), {.kind = Kind::Refused, .text = "down", .status = 503}},
        {"a reply naming no call", fixtures::Reply::json(fixtures::Json::object()), {Kind::Refused, "Could not start call"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.backend.answer("POST", "/calls", c.reply);
        // The kind passed in is the fallback for answers that explain nothing; a refusal must
        // replace it.
        EXPECT_EQ(backend_failure(w.call("ann", "calls:startCall", start), Kind::CannotStart), c.failed);
    }
    // Error data says nothing of why: the step's own kind.
    EXPECT_EQ(backend_failure(api::BackendReply::error_data(api::BackendValue()), Kind::CannotJoin), Failed{Kind::CannotJoin});

    // A client of its own, pointed at a loopback port where no server is expected, so that the
    // connection itself fails and no HTTP status can exist.
    client::BackendCall unreached{"calls:startCall", start,
                                  std::make_shared<client::ApiClient>(w.runtime.executor(), "http://127.0.0.1:1")};
    const Failed out_of_reach = backend_failure(w.finish(client::call_backend(std::move(unreached))), Kind::CannotStart);
    EXPECT_EQ(out_of_reach.kind, Kind::Unreachable);
    EXPECT_EQ(out_of_reach.status, 0u);
    EXPECT_TRUE(out_of_reach.text.starts_with("request failed: ")) << out_of_reach.text;  // for the log
}

// The candidates wait for the call id, then go to the backend in gathering order, where the other
// member of the call reads them.
TEST(CallIce, ForwarderSendsCandidatesOnceTheCallIdIsKnown) {
    testing::CallWorld w;
    api::BackendObject start{{"conversationId", std::string("d1")}, {"calleeId", std::string("u-bob")},
                             {"offerSdp", std::string(R"({"type":"offer","sdp":"v=0"})")}};
    auto started = w.call("ann", "calls:startCall", start);
    // The message reads the error only when there is no reply, since a reply has none to show.
    ASSERT_TRUE(started && started->value.as_string()) << (started ? "" : started.error().text);
    const std::string call_id = *started->value.as_string();

    auto candidates = runtime::make_channel<webrtc::IceCandidateInit>();
    // The call id comes by a channel as well, because gathering can start before the backend has
    // named the call.
    auto ids = runtime::make_channel<std::string>();
    auto done = std::make_shared<std::promise<bool>>();
    auto finished = done->get_future();
    // The lambda captures nothing and takes the task and the promise as parameters. Parameters are
    // kept in the coroutine's frame, while captures would be gone with the temporary lambda before
    // the coroutine resumes.
    w.handles.push_back(runtime::spawn(w.runtime.executor(), [](auto task, auto done) -> runtime::Task<void> {
        co_await std::move(task);
        done->set_value(true);
    }(forward_call_ice("tok-ann", std::move(candidates.second), w.client_of("ann"), std::move(ids.second)), done)));
    candidates.first.send({"candidate:1 1 UDP 1 192.0.2.2 5000 typ host", "0", 0, "uf"});
    candidates.first.send({"candidate:2 1 UDP 1 192.0.2.2 5002 typ host", "0", 0, "uf"});
    // Gives a forwarder that does not wait time to show itself; the one request counted below is
    // the start of the call.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(w.backend.requests().size() == 1u) << "nothing is sent before the call id";
    ids.first.send(call_id);
    { auto drop = std::move(candidates.first); }
    // Both candidates were queued and the sending end is gone, so the forwarder must first empty
    // the queue and then end, with 5 s as the limit.
    ASSERT_EQ(finished.wait_for(5s), std::future_status::ready) << "the forwarder ends with its queue";

    api::BackendObject list{{"callId", call_id}};
    // Read as the other member, since the list leaves out the caller's own candidates.
    auto rows = w.call("bob", "calls:listPeerIceCandidates", list);
    ASSERT_TRUE(rows && rows->value.as_array());
    ASSERT_EQ(rows->value.as_array()->size(), 2u);
    const auto* first = (*rows->value.as_array())[0].as_object();
    auto text = read_candidate_text(*first->at("candidate").as_string());
    ASSERT_TRUE(text);
    // The first row is the first one queued, so the order survived the wait for the id.
    EXPECT_EQ(text->candidate, "candidate:1 1 UDP 1 192.0.2.2 5000 typ host");
    // Ann does not see her own candidates, and a stranger sees nothing of the call.
    auto own = w.call("ann", "calls:listPeerIceCandidates", list);
    ASSERT_TRUE(own && own->value.as_array());
    EXPECT_TRUE(own->value.as_array()->empty());
    api::BackendObject add{{"callId", call_id}, {"candidate", std::string("{}")}};
    auto stranger = w.call("eve", "calls:addIceCandidate", add);
    // Either a failed call or a reply that is not a plain value counts as a refusal.
    EXPECT_TRUE(!stranger || stranger->kind != api::BackendReply::Kind::Value);
}

TEST(CallIce, ForwarderWithoutACallIdSendsNothing) {
    testing::CallWorld w;
    auto candidates = runtime::make_channel<webrtc::IceCandidateInit>();
    auto ids = runtime::make_channel<std::string>();
    // Queued before the forwarder starts, so there is something it could wrongly send.
    candidates.first.send({"candidate:1", "0", 0, {}});
    { auto drop = std::move(ids.first); }
    // The forwarder yields no value, so it is wrapped in a task that returns true for the world to
    // wait on. The candidate sender is still alive here: the lost id channel alone must end the
    // forwarder.
    w.finish([](auto task) -> runtime::Task<bool> {
        co_await std::move(task);
        co_return true;
    }(forward_call_ice("tok-ann", std::move(candidates.second), w.client_of("ann"), std::move(ids.second))));
    EXPECT_TRUE(w.backend.requests().empty());
}

}  // namespace
}  // namespace quorvane::media
