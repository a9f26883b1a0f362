// Our peer connection against an independent WebRTC stack (aiortc, tests/fixtures/webrtc), as
// offerer and as answerer: ICE, DTLS and the data channel connect, and the audio section of the
// other side's description is handled; a screen share to it holds back while it stalls; voice
// travels whole both ways with a peer that speaks and decodes with a coder of its own.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <csignal>
#include <numbers>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "media/audio/mic_processor.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "media/audio_signals.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/call/share_channel.hpp"
#include "media/screenshare/share_chunks.hpp"
#include "media/screenshare/share_sources.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "media/webrtc/sdp_text.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/run_until.hpp"
#include "runtime/task.hpp"
#include "run_task.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"
#include "util/environment.hpp"

namespace quorvane::webrtc {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The aiortc peer as a child process speaking JSON lines.
class AiortcPeer {
public:
    //! `speaks`: the peer sends its tone (the fixture's "tone").
    explicit AiortcPeer(const char* mode, bool speaks = false) {
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl("/usr/bin/python3", "python3", QUORVANE_AIORTC_PEER, mode, speaks ? "tone" : nullptr,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        reader_ = std::thread([this] {
            std::string line;
            char c;
            while (read(from_, &c, 1) == 1) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                std::lock_guard lock(m_);
                lines_.push_back(Json::parse(line, nullptr, false));
                line.clear();
            }
        });
    }
    ~AiortcPeer() {
        close(to_);
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        reader_.join();
        close(from_);
    }
    void send(const Json& j) {
        const std::string text = j.dump() + "\n";
        EXPECT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    //! The first line not yet taken for which `match` holds, taken.
    std::optional<Json> take(const std::function<bool(const Json&)>& match) {
        std::lock_guard lock(m_);
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (match(*it)) {
                Json j = *it;
                lines_.erase(it);
                return j;
            }
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::thread reader_;
    std::mutex m_;
    std::deque<Json> lines_;
};

bool is_event(const Json& j, const char* name) { return j.is_object() && j.value("event", "") == name; }

struct Ours {
    std::shared_ptr<PeerConnection> pc;
    std::vector<IceCandidateInit> candidates;
    PeerConnectionState state = PeerConnectionState::Unspecified;
    std::shared_ptr<DataChannel> peer_channel;
    explicit Ours(boost::asio::io_context& io) {
        auto made = PeerConnection::create(io.get_executor(), PeerConfig{});
        EXPECT_TRUE(made.has_value());
        pc = *made;
        pc->on_ice_candidate([this](std::optional<IceCandidateInit> c) {
            if (c) candidates.push_back(std::move(*c));
        });
        pc->on_connection_state([this](PeerConnectionState s) { state = s; });
        pc->on_data_channel([this](std::shared_ptr<DataChannel> c) { peer_channel = std::move(c); });
    }
    void trickle_to(AiortcPeer& peer) {
        for (const auto& c : candidates)
            peer.send({{"candidate", c.candidate}, {"sdpMid", c.sdp_mid.value_or("0")}, {"sdpMLineIndex", c.sdp_mline_index.value_or(0)}});
        candidates.clear();
    }
};

// Waits until our side and aiortc both report the connection.
void connect(boost::asio::io_context& io, Ours& ours, AiortcPeer& peer) {
    bool theirs = false;
    const bool both = run_until(io, [&] {
        ours.trickle_to(peer);
        if (peer.take([](const Json& j) { return is_event(j, "connected"); })) theirs = true;
        return theirs && ours.state == PeerConnectionState::Connected;
    }, 20s);
    ASSERT_TRUE(both) << "ours " << int(ours.state) << ", aiortc " << theirs;
}

// Sends bytes on our channel and expects aiortc's echo with 0xEE in front.
void echo(boost::asio::io_context& io, DataChannel& channel, AiortcPeer& peer) {
    ASSERT_TRUE(run(io, channel.wait_open(10s)));
    ASSERT_TRUE(channel.send({1, 2, 3}).has_value());
    auto back = run(io, channel.recv());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bytes, (std::vector<std::uint8_t>{0xEE, 1, 2, 3}));
    // aiortc says so before it echoes, but its line comes through a pipe that our reader thread
    // may take later than the echo comes back.
    EXPECT_TRUE(run_until(io, [&] {
        return peer.take([](const Json& j) { return is_event(j, "message") && j["hex"] == "010203"; }).has_value();
    }, 5s));
}

// Ten packets of our codec; aiortc reports the first ones it takes out of its jitter buffer.
void expect_audio_arrives(boost::asio::io_context& io, Ours& ours, AiortcPeer& peer) {
    std::optional<Json> rtp;
    for (std::uint16_t i = 0; i < 10 && !rtp; ++i) {
        const std::vector<std::uint8_t> packet{0x80, std::uint8_t(i == 0 ? 0x80 : 0), 0, std::uint8_t(i), 0, 0,
                                               std::uint8_t((i * 480) >> 8), std::uint8_t(i * 480), 0, 0, 0, 0,
                                               0xA7, 0, 0, 0, 0x12};
        EXPECT_TRUE(ours.pc->write_rtp(packet));
        run_until(io, [&] { return (rtp = peer.take([](const Json& j) { return is_event(j, "rtp"); })).has_value(); }, 20ms);
    }
    ASSERT_TRUE(run_until(io, [&] {
        return rtp || (rtp = peer.take([](const Json& j) { return is_event(j, "rtp"); })).has_value();
    }, 5s));
    EXPECT_EQ((*rtp)["hex"], "a7000000");
}

// Our offer with the "screenshare" channel, aiortc's answer (into `remote`), both connected and
// the channel carrying an echo; none when a step failed.
std::shared_ptr<DataChannel> we_offer(boost::asio::io_context& io, Ours& ours, AiortcPeer& peer, SessionDescription& remote) {
    auto channel = ours.pc->create_data_channel("screenshare");
    EXPECT_TRUE(channel.has_value());
    if (!channel) return nullptr;
    auto offer = run(io, ours.pc->create_offer());
    EXPECT_TRUE(offer.has_value()) << offer.error();
    if (!offer || !run(io, ours.pc->set_local_description(*offer))) return nullptr;
    peer.send({{"type", offer->type}, {"sdp", offer->sdp}});
    std::optional<Json> answer;
    EXPECT_TRUE(run_until(io, [&] { return (answer = peer.take([](const Json& j) { return j.contains("type"); })).has_value(); }, 10s));
    if (!answer) return nullptr;
    remote = SessionDescription{(*answer)["type"], (*answer)["sdp"]};
    const bool applied = run(io, ours.pc->set_remote_description(remote)).has_value();
    EXPECT_TRUE(applied) << remote.sdp;
    if (!applied) return nullptr;
    connect(io, ours, peer);
    echo(io, **channel, peer);
    if (::testing::Test::HasFailure()) return nullptr;
    return *channel;
}

TEST(WebrtcInterop, WeOfferAndAiortcAnswers) {
    boost::asio::io_context io;
    AiortcPeer peer("answer");
    Ours ours(io);
    ASSERT_TRUE(ours.pc->add_audio_track().has_value());
    SessionDescription remote;
    ASSERT_TRUE(we_offer(io, ours, peer, remote));
    // Its answer takes our codec (receive only: it has nothing to send); our packets reach it.
    EXPECT_EQ(audio_payload_type(remote.sdp, "X-VENDREL-ADPCM"), 111) << remote.sdp;
    auto audio = peer.take([](const Json& j) { return is_event(j, "audio"); });
    ASSERT_TRUE(audio);
    EXPECT_EQ((*audio)["direction"], "recvonly");
    expect_audio_arrives(io, ours, peer);
}

TEST(WebrtcInterop, AiortcOffersAndWeAnswer) {
    boost::asio::io_context io;
    AiortcPeer peer("offer");
    Ours ours(io);
    // Our audio transceiver exists before the remote offer is applied, as in a call.
    ASSERT_TRUE(ours.pc->add_audio_track().has_value());
    std::optional<Json> offer;
    ASSERT_TRUE(run_until(io, [&] { return (offer = peer.take([](const Json& j) { return j.contains("type"); })).has_value(); }, 10s));
    const SessionDescription remote{(*offer)["type"], (*offer)["sdp"]};
    ASSERT_TRUE(run(io, ours.pc->set_remote_description(remote)).has_value()) << remote.sdp;
    auto answer = run(io, ours.pc->create_answer());
    ASSERT_TRUE(answer.has_value()) << answer.error();
    ASSERT_TRUE(run(io, ours.pc->set_local_description(*answer)).has_value());
    peer.send({{"type", answer->type}, {"sdp", answer->sdp}});
    connect(io, ours, peer);
    ASSERT_TRUE(run_until(io, [&] { return ours.peer_channel != nullptr; }, 10s));
    EXPECT_EQ(ours.peer_channel->label(), "screenshare");
    echo(io, *ours.peer_channel, peer);
    // The offer lists our codec beside opus and G.711; the answer keeps ours alone, sendrecv.
    EXPECT_NE(answer->sdp.find("a=rtpmap:111 X-VENDREL-ADPCM/24000"), std::string::npos) << answer->sdp;
    EXPECT_EQ(answer->sdp.find("opus"), std::string::npos) << answer->sdp;
    EXPECT_NE(answer->sdp.find("a=sendrecv"), std::string::npos) << answer->sdp;
    expect_audio_arrives(io, ours, peer);
}

// What aiortc has received so far, in messages.
std::optional<std::int64_t> received_messages(boost::asio::io_context& io, AiortcPeer& peer) {
    peer.send({{"count", true}});
    std::optional<Json> count;
    run_until(io, [&] { return (count = peer.take([](const Json& j) { return is_event(j, "count"); })).has_value(); }, 10s);
    if (!count) return std::nullopt;
    return (*count)["messages"].get<std::int64_t>();
}

// A viewer whose link stalls (aiortc stops reading anything for two seconds): the sharer skips
// frames while about two of them wait in the channel, so its queue and the picture's delay stay
// short; once the link moves again the share goes on.
TEST(WebrtcInterop, AShareHoldsBackItsFramesWhileTheViewerStalls) {
    quorvane::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    quorvane::testing::XWindows windows(x.display());
    const auto board = windows.show("Board", 0, 0, 640, 400);
    boost::asio::io_context io;
    AiortcPeer peer("answer");
    Ours ours(io);
    SessionDescription remote;
    const auto channel = we_offer(io, ours, peer, remote);
    ASSERT_TRUE(channel);
    peer.send({{"quiet", true}});

    // A window shared as fast as it can be captured.
    auto [events, reports] = runtime::make_bounded_channel<api::CallEvent>(256);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto system_audio = std::make_shared<std::atomic<bool>>(false);
    const media::ShareChannelOptions options{.display = x.display(), .capture = {.period = 5ms}};
    const api::ShareSource source{api::ShareSource::Kind::Window, media::window_source_id(board), "Board"};
    bool finished = false;
    std::uint32_t frame_bytes = 0;
    boost::asio::co_spawn(io, media::run_screen_share_channel(source, channel, std::move(events), stop, system_audio, options),
                          [&](std::exception_ptr) { finished = true; });
    auto read_reports = [&] {
        while (auto e = reports.try_recv())
            if (auto* s = std::get_if<api::call_event::ShareStats>(&*e)) frame_bytes = std::max(frame_bytes, s->stats.frame_bytes);
    };
    ASSERT_TRUE(run_until(io, [&] {
        read_reports();
        return frame_bytes > 0;
    }, 10s)) << "the share's first second";
    const auto before = received_messages(io, peer);
    ASSERT_TRUE(before);
    EXPECT_GT(*before, 10) << "the viewer takes the frames";

    peer.send({{"stall", 2.0}});
    std::uint64_t most = 0;
    ASSERT_TRUE(run_until(io, [&] {
        read_reports();
        most = std::max(most, channel->buffered_amount());
        return peer.take([](const Json& j) { return is_event(j, "stalled"); }).has_value();
    }, 10s));
    // At most the frames that were let through while two waited, and the chunk in hand.
    EXPECT_LE(most, (media::share_queue_frames + 1) * std::max<std::uint64_t>(frame_bytes, media::chunk_data_bytes) +
                        media::chunk_data_bytes + media::chunk_header_bytes)
        << "frames of " << frame_bytes << " bytes";
    const auto after_stall = received_messages(io, peer);
    run_until(io, [] { return false; }, 500ms);
    const auto later = received_messages(io, peer);
    ASSERT_TRUE(after_stall && later);
    EXPECT_GT(*later, *after_stall) << "the share goes on after the stall";

    stop->store(true);
    EXPECT_TRUE(run_until(io, [&] {
        read_reports();
        return finished;
    }, 5s));
}

}  // namespace
}  // namespace quorvane::webrtc

namespace quorvane::webrtc {
namespace {

// A peer that speaks and decodes with a coder of its own (Python's IMA coder): for five seconds
// our microphone chain, fed a tone in 10 ms blocks as a device would, sends to it, and its
// steady 20 ms packets play through our receive road, which a speaker reads 10 ms at a time.
TEST(WebrtcInterop, VoiceTravelsWholeBothWaysWithAPeerOfItsOwnCoder) {
    boost::asio::io_context io;
    AiortcPeer peer("answer", true);
    Ours ours(io);
    ASSERT_TRUE(ours.pc->add_audio_track().has_value());
    auto buffer = std::make_shared<media::SpeakerBuffer>();
    ours.pc->on_track([&](std::shared_ptr<RemoteTrack> track) {
        runtime::spawn(io.get_executor(), media::receive_call_audio(std::move(track), buffer, nullptr, nullptr));
    });
    SessionDescription remote;
    ASSERT_TRUE(we_offer(io, ours, peer, remote));
    auto audio = peer.take([](const Json& j) { return is_event(j, "audio"); });
    ASSERT_TRUE(audio);
    EXPECT_EQ((*audio)["direction"], "sendrecv");

    auto packets = runtime::make_channel<std::vector<std::uint8_t>>();
    media::MicProcessor mic(1, 48000, nullptr, nullptr, packets.first);
    runtime::spawn(io.get_executor(), media::send_call_audio(ours.pc, std::move(packets.second)));
    const auto tone = media::test::tone(440.0, 48000, 48000 * 5, 0.5);
    std::vector<float> heard;
    std::vector<float> block(240);
    const auto start = std::chrono::steady_clock::now();
    std::size_t fed = 0, taken = 0;
    run_until(io, [&] {
        const auto due = std::size_t((std::chrono::steady_clock::now() - start) / 10ms);
        for (; fed < due && fed < tone.size() / 480; ++fed) mic.process(std::span(tone).subspan(fed * 480, 480));
        for (; taken < due; ++taken) {
            media::speaker_take_block(*buffer, block);
            for (const float v : block) heard.push_back(v / 32767.0f);
        }
        return fed == tone.size() / 480;
    }, 10s);
    peer.send({{"heard", true}});
    std::optional<Json> report;
    ASSERT_TRUE(run_until(io, [&] { return (report = peer.take([](const Json& j) { return is_event(j, "heard"); })).has_value(); }, 5s));

    // Ours at its decoder: every packet, none held back for long (27 to 37 ms at the most on a
    // loaded machine; the limit leaves room for a slower one), at the pitch and the level our
    // chain gives a steady tone (a mean magnitude of 0.055, then 0.82).
    EXPECT_GE((*report)["packets"].get<int>(), 240) << report->dump();
    EXPECT_LE((*report)["longest_gap_ms"].get<double>(), 100.0) << report->dump();
    EXPECT_NEAR((*report)["frequency"].get<double>(), 440.0, 2.0) << report->dump();
    EXPECT_NEAR((*report)["level"].get<double>(), 0.055 * std::numbers::pi / 2 * 0.82, 0.01) << report->dump();

    // Its tone at our speaker: after the first half second, the 10 ms windows carry it (all of
    // them when measured).
    std::size_t windows = 0, carried = 0, run = 0, longest = 0;
    for (std::size_t at = 12000; at + 240 <= heard.size(); at += 240, ++windows) {
        const std::vector<double> w(heard.begin() + std::ptrdiff_t(at), heard.begin() + std::ptrdiff_t(at + 240));
        if (media::test::rms(w) > 0.5 * 0.5 / std::sqrt(2.0)) {
            ++carried;
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    ASSERT_GT(windows, 300u);
    EXPECT_GE(double(carried) / double(windows), 0.95);
    EXPECT_LE(longest * 10, 100u);
}

}  // namespace
}  // namespace quorvane::webrtc
