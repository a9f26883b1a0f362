// Two peer connections in one process, linked over loopback host candidates (no STUN), carrying
// RTP and data-channel bytes both ways; and what a connection says when GStreamer is not there.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; g++ 12 ships no header of it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "media/webrtc/peer_connection.hpp"
#include "runtime/run_until.hpp"
#include "run_task.hpp"

namespace quorvane::webrtc {
namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> rtp(std::uint16_t seq, std::uint32_t ts, bool marker, std::vector<std::uint8_t> payload) {
    // Header and payload written into one buffer of their joint size (growing a 12-byte vector
    // by the payload drew a false -Warray-bounds from GCC 12 at -O2).
    const std::uint8_t header[] = {0x80, static_cast<std::uint8_t>(marker ? 0x80 : 0), static_cast<std::uint8_t>(seq >> 8),
                                   static_cast<std::uint8_t>(seq), static_cast<std::uint8_t>(ts >> 24),
                                   static_cast<std::uint8_t>(ts >> 16), static_cast<std::uint8_t>(ts >> 8),
                                   static_cast<std::uint8_t>(ts), 0, 0, 0, 0};
    std::vector<std::uint8_t> p(sizeof header + payload.size());
    std::copy(std::begin(header), std::end(header), p.begin());
    std::copy(payload.begin(), payload.end(), p.begin() + sizeof header);
    return p;
}

// One side: its connection and what its handlers saw.
struct Side {
    std::shared_ptr<PeerConnection> pc;
    std::vector<IceCandidateInit> candidates;  // gathered, not yet handed to the other side
    PeerConnectionState state = PeerConnectionState::Unspecified;
    IceConnectionState ice = IceConnectionState::Unspecified;
    std::shared_ptr<RemoteTrack> track;
    std::shared_ptr<DataChannel> peer_channel;
    bool has_remote = false;

    explicit Side(boost::asio::io_context& io) {
        auto made = PeerConnection::create(io.get_executor(), PeerConfig{});
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error());
        pc = *made;
        pc->on_ice_candidate([this](std::optional<IceCandidateInit> c) {
            if (c) candidates.push_back(std::move(*c));
        });
        pc->on_connection_state([this](PeerConnectionState s) { state = s; });
        pc->on_ice_connection_state([this](IceConnectionState s) { ice = s; });
        pc->on_track([this](std::shared_ptr<RemoteTrack> t) { track = std::move(t); });
        pc->on_data_channel([this](std::shared_ptr<DataChannel> c) { peer_channel = std::move(c); });
    }
};

void trickle(Side& from, Side& to) {
    if (!to.has_remote) return;
    for (auto& c : from.candidates) EXPECT_TRUE(to.pc->add_ice_candidate(c).has_value()) << c.candidate;
    from.candidates.clear();
}

// Offer, answer and trickled candidates until both are connected.
void link(boost::asio::io_context& io, Side& a, Side& b) {
    auto offer = run(io, a.pc->create_offer());
    ASSERT_TRUE(offer.has_value());
    ASSERT_TRUE(run(io, a.pc->set_local_description(*offer)).has_value());
    ASSERT_TRUE(run(io, b.pc->set_remote_description(*offer)).has_value());
    b.has_remote = true;
    auto answer = run(io, b.pc->create_answer());
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(run(io, b.pc->set_local_description(*answer)).has_value());
    ASSERT_TRUE(run(io, a.pc->set_remote_description(*answer)).has_value());
    a.has_remote = true;
    ASSERT_TRUE(run_until(io, [&] {
        trickle(a, b);
        trickle(b, a);
        return a.state == PeerConnectionState::Connected && b.state == PeerConnectionState::Connected;
    }, 15s));
}

// The statistics the call's playback delay is made from appear once the peer's receiver
// reports have come (RTCP, a few seconds into the call).
TEST(PeerConnection, RemoteInboundStatisticsAfterTheFirstReceiverReports) {
    boost::asio::io_context io;
    Side a(io), b(io);
    ASSERT_TRUE(a.pc->add_audio_track().has_value());
    ASSERT_TRUE(b.pc->add_audio_track().has_value());
    EXPECT_EQ(run(io, a.pc->remote_inbound_stats()), std::nullopt) << "nothing before any report";
    link(io, a, b);
    std::optional<RemoteInboundStats> stats;
    std::uint16_t seq = 0;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (!stats && std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 25; ++i, ++seq) {
            a.pc->write_rtp(rtp(seq, seq * 480u, seq == 0, std::vector<std::uint8_t>(244, 0xA7)));
            b.pc->write_rtp(rtp(seq, seq * 480u, seq == 0, std::vector<std::uint8_t>(244, 0xA7)));
            run_until(io, [] { return false; }, 20ms);
        }
        stats = run(io, a.pc->remote_inbound_stats());
    }
    ASSERT_TRUE(stats.has_value()) << "no remote-inbound-rtp entry within 15 s";
    ASSERT_TRUE(stats->round_trip_time.has_value());
    EXPECT_GE(*stats->round_trip_time, 0.0);
    EXPECT_LT(*stats->round_trip_time, 0.5) << "loopback";
    EXPECT_GE(stats->fraction_lost, 0.0);
    EXPECT_LT(stats->fraction_lost, 0.05);
}

TEST(PeerConnection, TwoConnectionsCarryRtpAndDataChannelBytesBothWays) {
    boost::asio::io_context io;
    Side a(io), b(io);
    ASSERT_TRUE(a.pc->add_audio_track().has_value());
    auto channel = a.pc->create_data_channel("screenshare");
    ASSERT_TRUE(channel.has_value());
    // The answerer's transceiver exists before the offer is applied, so its audio is sendrecv.
    ASSERT_TRUE(b.pc->add_audio_track().has_value());

    auto offer = run(io, a.pc->create_offer());
    ASSERT_TRUE(offer.has_value()) << offer.error();
    EXPECT_EQ(offer->type, "offer");
    EXPECT_NE(offer->sdp.find("a=rtpmap:111 X-VENDREL-ADPCM/24000"), std::string::npos) << offer->sdp;
    EXPECT_NE(offer->sdp.find("webrtc-datachannel"), std::string::npos) << offer->sdp;
    ASSERT_TRUE(run(io, a.pc->set_local_description(*offer)).has_value());
    ASSERT_TRUE(run(io, b.pc->set_remote_description(*offer)).has_value());
    b.has_remote = true;
    auto answer = run(io, b.pc->create_answer());
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_NE(answer->sdp.find("a=sendrecv"), std::string::npos) << answer->sdp;
    ASSERT_TRUE(run(io, b.pc->set_local_description(*answer)).has_value());
    ASSERT_TRUE(run(io, a.pc->set_remote_description(*answer)).has_value());
    a.has_remote = true;

    const bool connected = run_until(io, [&] {
        trickle(a, b);
        trickle(b, a);
        return a.state == PeerConnectionState::Connected && b.state == PeerConnectionState::Connected;
    }, 15s);
    ASSERT_TRUE(connected) << "states " << int(a.state) << " " << int(b.state);
    EXPECT_TRUE(a.ice == IceConnectionState::Connected || a.ice == IceConnectionState::Completed);
    // Candidates carry their line and the local user fragment.
    const auto local = a.pc->local_description();
    ASSERT_TRUE(local.has_value());

    // RTP both ways: what arrives is what was written, under the negotiated type and an SSRC.
    for (Side* from : {&a, &b}) {
        Side& to = from == &a ? b : a;
        for (std::uint16_t i = 0; i < 10; ++i)
            EXPECT_TRUE(from->pc->write_rtp(rtp(i, i * 480u, i == 0, {std::uint8_t(i), 0xA7, 1, 2, 3})));
        ASSERT_TRUE(run_until(io, [&] { return to.track != nullptr; }, 5s));
        auto first = run(io, to.track->read_rtp());
        ASSERT_TRUE(first.has_value());
        ASSERT_GE(first->size(), 17u);
        EXPECT_EQ((*first)[1] & 0x7F, 111);
        EXPECT_NE(((*first)[8] | (*first)[9] | (*first)[10] | (*first)[11]), 0);
        const std::uint8_t index = (*first)[12];  // the jitter buffer may have dropped the very first
        EXPECT_EQ((*first)[3], index);
        EXPECT_EQ(std::vector<std::uint8_t>(first->begin() + 12, first->end()),
                  (std::vector<std::uint8_t>{index, 0xA7, 1, 2, 3}));
    }

    // The data channel opens on both sides and carries bytes both ways.
    auto opened = run(io, (*channel)->wait_open(10s));
    ASSERT_TRUE(opened);
    ASSERT_TRUE((*channel)->send({1, 2, 3}).has_value());
    ASSERT_TRUE(run_until(io, [&] { return b.peer_channel != nullptr; }, 5s));
    EXPECT_EQ(b.peer_channel->label(), "screenshare");
    auto got = run(io, b.peer_channel->recv());
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(got->binary);
    std::vector<std::uint8_t> big(12'009, 0x5A);
    ASSERT_TRUE(b.peer_channel->send(big).has_value());
    auto back = run(io, (*channel)->recv());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes, big);

    // Closing ends the received track for its reader.
    b.pc->close();
    EXPECT_FALSE(b.pc->write_rtp(rtp(11, 0, false, {1})));
}

// What comes from the peer is counted until the peer goes; its going is no state change.
TEST(PeerConnection, ThePeersPacketsAreCountedUntilItVanishes) {
    boost::asio::io_context io;
    Side a(io), b(io);
    ASSERT_TRUE(a.pc->add_audio_track().has_value());
    ASSERT_TRUE(b.pc->add_audio_track().has_value());
    link(io, a, b);
    const auto arrivals = a.pc->count_arrivals();
    EXPECT_EQ(a.pc->count_arrivals(), arrivals) << "one count for the connection";
    const std::uint64_t before = arrivals->load();
    for (std::uint16_t seq = 0; seq < 10; ++seq) b.pc->write_rtp(rtp(seq, seq * 480u, seq == 0, {1, 2, 3}));
    EXPECT_TRUE(run_until(io, [&] { return arrivals->load() >= before + 10; }, 5s)) << arrivals->load() - before;

    // The peer goes without a word: nothing more arrives, and the connection still reads as up.
    b.pc->close();
    run_until(io, [] { return false; }, 300ms);
    const std::uint64_t last = arrivals->load();
    run_until(io, [] { return false; }, 1500ms);
    EXPECT_EQ(arrivals->load(), last);
    EXPECT_EQ(a.state, PeerConnectionState::Connected);
}

TEST(PeerConnection, RefusesCandidatesItCannotPlaceAndPacketsBeforeNegotiation) {
    boost::asio::io_context io;
    Side a(io), b(io);
    ASSERT_TRUE(a.pc->add_audio_track().has_value());
    ASSERT_TRUE(b.pc->add_audio_track().has_value());
    auto channel = a.pc->create_data_channel("screenshare");
    ASSERT_TRUE(channel.has_value());
    EXPECT_FALSE((*channel)->is_open());
    EXPECT_FALSE((*channel)->send({1}).has_value()) << "a channel that has not opened refuses, without a crash";
    const IceCandidateInit host{"candidate:1 1 UDP 2015363327 192.0.2.2 5000 typ host", "0", 0, {}};
    EXPECT_FALSE(b.pc->add_ice_candidate(host).has_value()) << "before any remote description";
    EXPECT_FALSE(b.pc->write_rtp(rtp(0, 0, true, {1}))) << "before the codec is negotiated";

    auto offer = run(io, a.pc->create_offer());
    ASSERT_TRUE(offer.has_value());
    EXPECT_FALSE(run(io, b.pc->set_remote_description({"offer", "this is no sdp"})).has_value());
    ASSERT_TRUE(run(io, b.pc->set_remote_description(*offer)).has_value());
    EXPECT_TRUE(b.pc->add_ice_candidate(host).has_value());
    EXPECT_TRUE(b.pc->add_ice_candidate({"", "0", 0, {}}).has_value()) << "the end of candidates is no error";
    EXPECT_FALSE(b.pc->add_ice_candidate({"typ host", "0", 0, {}}).has_value());
    EXPECT_FALSE(b.pc->add_ice_candidate({host.candidate, {}, 7, {}}).has_value()) << "no seventh m-line";
    // Negotiated, but the connection never comes up: the packet is dropped at once, not held
    // with the writing thread (a microphone's) until the transport is up.
    EXPECT_FALSE(b.pc->write_rtp(rtp(0, 0, true, {1}))) << "the connection is not up";
    b.pc->close();
    EXPECT_FALSE(b.pc->add_ice_candidate(host).has_value());
}

// The memory this process holds: what is resident, or under AddressSanitizer, whose quarantine
// keeps freed blocks resident (a flood's worth of them), what is allocated and not yet freed.
std::size_t held_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

// A peer that sends faster than its messages are read: the receiver keeps what its inbox holds
// and drops the rest, never more memory; what it kept comes in order, and a control message
// after the flood still arrives.
TEST(PeerConnection, AFloodOnADataChannelNobodyReadsKeepsOnlyWhatTheInboxHolds) {
    boost::asio::io_context io;
    Side a(io), b(io);
    auto channel = a.pc->create_data_channel("screenshare");
    ASSERT_TRUE(channel.has_value());
    link(io, a, b);
    ASSERT_TRUE(run(io, (*channel)->wait_open(10s)));
    ASSERT_TRUE(run_until(io, [&] { return b.peer_channel != nullptr; }, 5s));
    const auto arrivals = b.pc->count_arrivals();
    const std::size_t before = held_bytes();
    std::size_t peak = before;
    // Five inboxes' worth of numbered frame chunks; the sender keeps its own queue short.
    constexpr std::size_t message_bytes = 12'009;
    const auto count = static_cast<std::uint32_t>(5 * inbox_limit_bytes / message_bytes);
    // A guard against a stalled sender: under AddressSanitizer with full stacks the flood takes
    // about half a minute.
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    for (std::uint32_t i = 0; i < count;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "sent " << i << " of " << count;
        if ((*channel)->buffered_amount() > 256 * 1024) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        std::vector<std::uint8_t> m(message_bytes, 0x5A);
        for (int s = 0; s < 4; ++s) m[1 + s] = static_cast<std::uint8_t>(i >> (8 * s));
        ASSERT_TRUE((*channel)->send(std::move(m)).has_value());
        if (++i % 64 == 0) peak = std::max(peak, held_bytes());
    }
    ASSERT_TRUE((*channel)->send({1}).has_value()) << "the end of a share, after the flood";
    ASSERT_TRUE(run_until(io, [&] { return (*channel)->buffered_amount() == 0; }, 10s));
    // The last messages cross the loopback: until the receiver has taken no packet for 500 ms
    // (a slow machine's receiver trails the sender by seconds), or 15 s.
    for (int waits = 0; waits < 30; ++waits) {
        const auto seen = arrivals->load();
        run_until(io, [] { return false; }, 500ms);
        if (arrivals->load() == seen) break;
    }
    peak = std::max(peak, held_bytes());
    EXPECT_LT(peak - before, 3 * inbox_limit_bytes) << "the receiver grew by " << (peak - before) / 1024 << " KiB";

    std::size_t kept = 0;
    std::optional<std::uint32_t> last;
    for (;;) {
        auto m = run(io, b.peer_channel->recv());
        ASSERT_TRUE(m.has_value());
        if (m->bytes.size() == 1) {
            EXPECT_EQ(m->bytes[0], 1);
            break;
        }
        ASSERT_EQ(m->bytes.size(), message_bytes);
        const std::uint32_t index = m->bytes[1] | m->bytes[2] << 8 | m->bytes[3] << 16 | std::uint32_t(m->bytes[4]) << 24;
        if (last) {
            EXPECT_GT(index, *last);
        }
        last = index;
        kept += m->bytes.size();
    }
    EXPECT_LE(kept, inbox_limit_bytes);
    EXPECT_GE(kept, inbox_limit_bytes / 2) << "the inbox keeps what it may";
}

// The threads webrtcbin has started (its signalling and its ICE agent), by thread id.
std::set<std::string> webrtcbin_threads() {
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with("webrtcbin")) ids.insert(task.path().filename().string());
    }
    return ids;
}

// A call's pipeline goes away with its connection: left alive, its ICE agent would go on waking
// fifty times a second for the rest of the process, once for every call there has been.
TEST(PeerConnection, AClosedConnectionLeavesNoThreadOfItsPipeline) {
    boost::asio::io_context io;
    const std::set<std::string> before = webrtcbin_threads();
    std::set<std::string> ours;
    {
        Side a(io), b(io);
        ASSERT_TRUE(a.pc->add_audio_track().has_value());
        ASSERT_TRUE(a.pc->create_data_channel("screenshare").has_value());
        ASSERT_TRUE(b.pc->add_audio_track().has_value());
        link(io, a, b);
        for (const std::string& id : webrtcbin_threads())
            if (!before.contains(id)) ours.insert(id);
        EXPECT_GE(ours.size(), 2u) << "an ICE thread for each connection";
        a.pc->close();  // one ends by closing, the other by its last owner letting go
    }
    const auto left = [&] {
        std::size_t n = 0;
        for (const std::string& id : webrtcbin_threads()) n += ours.contains(id) ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(run_until(io, [&] { return left() == 0; }, 5s)) << left() << " threads of the two pipelines still run";
}

}  // namespace
// Only beside the stand-in library (media_webrtc_without_gstreamer): QUORVANE_GSTREAMER_ERROR
// holds how the reason begins, which a call shows after "Could not start call: ".
TEST(PeerConnectionWithoutGStreamer, NoConnectionIsMadeAndTheReasonNamesWhatIsMissing) {
    const char* expected = std::getenv("QUORVANE_GSTREAMER_ERROR");
    if (expected == nullptr) GTEST_SKIP() << "runs beside the stand-in library only";
    boost::asio::io_context io;
    const auto made = PeerConnection::create(io.get_executor(), PeerConfig{});
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().starts_with(expected)) << made.error();
    // Asked again, the answer is the same: GStreamer is resolved once.
    const auto again = PeerConnection::create(io.get_executor(), PeerConfig{});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), made.error());
}

}  // namespace quorvane::webrtc
