// Two call sessions in one process, signalling through the loopback backend's call routes and
// realtime frames, with the real audio engine on the private PulseAudio server: each side has its
// own microphone (440 Hz for Ann, 660 Hz for Bob) and its own speaker sink, whose monitor the
// test records. ICE uses host candidates only.
#include <cmath>
#include <cstdlib>
#include <future>
#include <numbers>
#include <regex>

#include "devices_fixture.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/call/call_session.hpp"
#include "media/audio_devices.hpp"
#include "media/call/share_channel.hpp"
#include "media/screenshare/jpeg_codec.hpp"
#include "media/screenshare/share_sources.hpp"
#include "media/call/call_world.hpp"
#include "media/call/event_log.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/timer.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "records/voice_controls.hpp"
#include "util/log.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"

namespace q = quorvane;
using q::testing::pulse;
using namespace std::chrono_literals;
using Why = q::api::call_event::ShareStopped::Why;

namespace {

constexpr std::uint8_t placed = 0, connecting = 1, connected = 2, ended = 3, failed = 4;

// What the backend told Bob of Ann's call.
struct Ring {
    std::string call_id;
    std::string offer_sdp;
};

q::runtime::Task<void> wait_for_ring(q::runtime::BroadcastReceiver<q::api::RealtimeFrame> rx,
                                     std::shared_ptr<std::promise<Ring>> ring) {
    for (;;) {
        auto event = co_await rx.recv();
        if (std::holds_alternative<q::runtime::Closed>(event)) co_return;
        const auto* frame = std::get_if<q::api::RealtimeFrame>(&event);
        const auto* signal = frame ? std::get_if<q::api::CallSignal>(frame) : nullptr;
        if (signal && signal->kind == q::api::CallSignalKind::Incoming) {
            ring->set_value(Ring{signal->call_id, signal->offer_sdp});
            co_return;
        }
    }
}

// Gives the first call frame of `kind` a client was sent.
q::runtime::Task<void> wait_for_signal(q::runtime::BroadcastReceiver<q::api::RealtimeFrame> rx, q::api::CallSignalKind kind,
                                       std::shared_ptr<std::promise<std::string>> seen) {
    for (;;) {
        auto event = co_await rx.recv();
        if (std::holds_alternative<q::runtime::Closed>(event)) co_return;
        const auto* frame = std::get_if<q::api::RealtimeFrame>(&event);
        const auto* signal = frame ? std::get_if<q::api::CallSignal>(frame) : nullptr;
        if (signal && signal->kind == kind) {
            seen->set_value(signal->call_id);
            co_return;
        }
    }
}

// One side of a call: its client, its shared flags and the running session.
struct Party {
    q::client::ApiHandle client;
    q::testing::EventLog log;
    q::runtime::TaskHandle task;
    std::optional<q::runtime::Sender<q::api::CallCommand>> commands;
    std::shared_ptr<std::atomic<bool>> mic_muted = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> deafened = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<q::api::VoiceGains> gains = std::make_shared<q::api::VoiceGains>();
    std::optional<q::api::call_event::Failed> failure() const {
        for (const auto& e : log.events())
            if (const auto* f = std::get_if<q::api::call_event::Failed>(&e)) return *f;
        return std::nullopt;
    }
    //! The failure's kind and words, for a test's message.
    std::string text_of_failure() const {
        const auto f = failure();
        return f ? "kind " + std::to_string(static_cast<int>(f->kind)) + " " + f->text : std::string("none");
    }
};

std::string kinds(const Party& p) {
    std::string out;
    for (const auto& e : p.log.events()) out += std::to_string(q::api::call_event_kind(e)) + " ";
    return out;
}

class CallSessions : public q::testing::PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        if (IsSkipped()) return;
        static bool loaded = false;
        if (!loaded) {
            pulse->load("module-null-sink sink_name=call_a_out rate=48000 sink_properties=device.description=Call_A_Speaker");
            pulse->load("module-null-sink sink_name=call_b_out rate=48000 sink_properties=device.description=Call_B_Speaker");
            pulse->add_tone_source("mic_b", "Call_B_Mic", 660.0);
            loaded = true;
        }
        setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates only
        host = std::make_shared<q::media::QtAudioHost>();
        bob.client = w.client_of("bob");
        ann.client = w.client_of("ann");
        // Bob's socket is open before Ann rings, as a signed-in client's is.
        q::client::start_connection_once(bob.client);
        q::client::start_connection_once(ann.client);
        ASSERT_TRUE(q::testing::pump_until([&] { return w.backend.open_sockets() >= 2; }, 5.0));
    }
    void TearDown() override {
        for (Party* p : {&ann, &bob}) p->task.abort();
        unsetenv("QUORVANE_ICE_SERVERS");
    }

    void start(Party& p, const std::string& user, q::api::CallRole role, std::string input, std::string output,
               q::media::CallTimings timings = {}, q::media::ShareRunner runner = {}) {
        auto ch = q::runtime::make_channel<q::api::CallCommand>();
        p.commands.emplace(std::move(ch.first));
        q::media::CallSession session{"tok-" + user, std::move(role), std::move(input), std::move(output), p.client,
                                      host, host, p.mic_muted, p.deafened,
                                      std::make_shared<std::atomic<float>>(0.008f), p.gains, std::move(ch.second),
                                      timings, std::move(runner)};
        const auto ex = w.runtime.executor();
        p.task = q::runtime::spawn(ex, q::media::run_call_session(std::move(session), p.log.start(ex)));
    }

    // Ann calls Bob; gives what rang at Bob's.
    Ring ring(q::media::CallTimings timings = {}, q::media::ShareRunner runner = {}) {
        auto promise = std::make_shared<std::promise<Ring>>();
        auto rang = promise->get_future();
        w.handles.push_back(q::runtime::spawn(w.runtime.executor(), wait_for_ring(bob.client->realtime_events.subscribe(), promise)));
        start(ann, "ann", q::api::call_role::Caller{"d1", "u-bob"}, "Test_Mic", "Call_A_Speaker", timings, std::move(runner));
        EXPECT_EQ(rang.wait_for(10s), std::future_status::ready) << ann.text_of_failure();
        return rang.get();
    }

    // Ann calls, Bob accepts, both connect.
    Ring connect(q::media::ShareRunner ann_runner = {}) {
        Ring r = ring({}, std::move(ann_runner));
        start(bob, "bob", q::api::call_role::Callee{r.call_id, r.offer_sdp}, "Call_B_Mic", "Call_B_Speaker");
        EXPECT_TRUE(ann.log.wait_for_kind(connected, 15s)) << ann.text_of_failure();
        EXPECT_TRUE(bob.log.wait_for_kind(connected, 15s)) << bob.text_of_failure();
        return r;
    }

    // The frequency and level a speaker sink plays now. The frequency is the tone's where it
    // sounds: on a busy machine the speaker may run dry for a few milliseconds.
    static std::pair<double, double> heard(const std::string& sink) {
        const auto samples = q::testing::as_float(pulse->record(sink + ".monitor", 1.0));
        return {q::testing::sounding_frequency(samples, 24000), q::testing::rms(samples)};
    }

    q::testing::CallWorld w;
    std::shared_ptr<q::media::QtAudioHost> host;
    Party ann, bob;
};

TEST_F(CallSessions, EachSideHearsTheOthersMicrophoneAndAHangUpEndsTheOther) {
    const Ring r = connect();
    EXPECT_EQ(q::api::call_event_kind(ann.log.events().at(0)), connecting);
    EXPECT_EQ(q::api::call_event_kind(ann.log.events().at(1)), placed);
    EXPECT_EQ(q::api::call_event_kind(bob.log.events().at(0)), connecting);

    const auto [at_bob, bob_level] = heard("call_b_out");
    EXPECT_NEAR(at_bob, 440.0, 15.0) << "Ann's tone at Bob's speaker";
    EXPECT_GT(bob_level, 0.02);
    const auto [at_ann, ann_level] = heard("call_a_out");
    EXPECT_NEAR(at_ann, 660.0, 15.0) << "Bob's tone at Ann's speaker";
    EXPECT_GT(ann_level, 0.02);

    // Muting Ann's microphone silences Bob's speaker; deafening Ann silences hers.
    ann.mic_muted->store(true);
    ann.deafened->store(true);
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(heard("call_b_out").second, 0.01);
    EXPECT_LT(heard("call_a_out").second, 0.01);
    ann.mic_muted->store(false);
    ann.deafened->store(false);

    // Ann hangs up: her session is cancelled and the call ended on the backend; Bob's session
    // learns it from the realtime frame, posts Ended and completes.
    ann.task.abort();
    q::api::BackendObject args{{"callId", r.call_id}};
    ASSERT_TRUE(w.call("ann", "calls:endCall", args));
    ASSERT_TRUE(bob.log.wait_for_kind(ended, 10s));
    ASSERT_TRUE(q::testing::pump_until([&] { return bob.task.is_finished(); }, 10.0));
    EXPECT_EQ(bob.log.count_kind(failed), 0u) << bob.text_of_failure();
    // Bob's speaker and microphone threads have stopped.
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(heard("call_b_out").second, 0.01);
}

// Both speakers recorded at once for `seconds`, Ann's and Bob's.
std::pair<std::vector<float>, std::vector<float>> record_both(const std::string& a, const std::string& b, double seconds) {
    std::vector<std::int16_t> at_b;
    const auto at_a = pulse->record(a + ".monitor", seconds, [&] { at_b = pulse->record(b + ".monitor", seconds); });
    return {q::testing::as_float(at_a), q::testing::as_float(at_b)};
}

TEST_F(CallSessions, EachVoiceArrivesWholeForTheWholeCall) {
    connect();
    std::this_thread::sleep_for(500ms);  // the speakers fill their queues
    // Ten seconds of both tones, heard at both ends at once: a listener hears speech, not
    // fragments (before the jitter queues, half the windows were silent in 30–50 ms gaps).
    const auto [at_ann, at_bob] = record_both("call_a_out", "call_b_out", 10.0);
    struct End {
        const char* who;
        const std::vector<float>& heard;
        double tone, own;
    };
    for (const End& e : {End{"Bob hears Ann", at_bob, 440.0, 660.0}, End{"Ann hears Bob", at_ann, 660.0, 440.0}}) {
        SCOPED_TRACE(e.who);
        const auto c = q::testing::continuity(e.heard, 24000, e.tone, 2400);
        EXPECT_GE(c.carried, 0.9);
        EXPECT_LE(c.longest_gap_ms, 200);
        EXPECT_LT(q::testing::continuity(e.heard, 24000, e.own, 2400).median_level, 0.1 * c.median_level) << "never one's own voice";
        // At the level the chains give a steady tone, whatever its level at the microphone (here
        // -6 dBFS): the microphone's gain control brings its mean magnitude to 0.055 (a peak of
        // 0.055 · π/2), its output gain is 0.82 and the speaker's 0.95: -23.4 dBFS.
        const double chain_level = 0.055 * std::numbers::pi / 2.0 * 0.82 * 0.95;
        EXPECT_NEAR(20.0 * std::log10(c.median_level), 20.0 * std::log10(chain_level), 1.5);
    }
}

// A screen share beside the voice: capture, coding and sending its frames on both machines'
// cores must not break the voices up.
TEST_F(CallSessions, EachVoiceArrivesWholeWhileAScreenIsShared) {
    using namespace q::api::call_event;
    q::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    q::testing::XWindows windows(x.display());
    windows.show("Shared", 40, 30, 640, 400);
    const auto sources = q::media::list_share_sources(x.display().c_str());
    ASSERT_FALSE(sources.sources.empty());
    ASSERT_EQ(sources.sources.front().kind, q::api::ShareSource::Kind::Monitor);
    connect(q::media::screen_share_runner({.audio = host, .display = x.display()}));
    ann.commands->send(q::api::call_command::StartShare{sources.sources.front(), false});
    auto frames_at_bob = [&] {
        return std::size_t(std::ranges::count_if(bob.log.events(), [](const auto& e) { return std::holds_alternative<StreamFrame>(e); }));
    };
    ASSERT_TRUE(q::testing::pump_until([&] { return frames_at_bob() >= 3; }, 10.0)) << kinds(ann) << " / " << kinds(bob);
    const std::size_t frames_before = frames_at_bob();
    const auto [at_ann, at_bob] = record_both("call_a_out", "call_b_out", 4.0);
    EXPECT_GE(frames_at_bob() - frames_before, 8u) << "the share ran while the voices were heard";
    struct End {
        const char* who;
        const std::vector<float>& heard;
        double tone;
    };
    for (const End& e : {End{"Bob hears Ann", at_bob, 440.0}, End{"Ann hears Bob", at_ann, 660.0}}) {
        SCOPED_TRACE(e.who);
        const auto c = q::testing::continuity(e.heard, 24000, e.tone, 2400);
        EXPECT_GE(c.carried, 0.9);
        EXPECT_LE(c.longest_gap_ms, 200);
    }
    ann.commands->send(q::api::call_command::StopShare{});
}

// The shares the runner was asked for, with their flags.
struct Shares {
    std::mutex m;
    std::vector<std::pair<q::api::ShareSource, std::pair<q::media::SharedFlag, q::media::SharedFlag>>> started;
    std::vector<std::string> labels;
};

TEST_F(CallSessions, InCallCommandsReachThePeerAsControlBytes) {
    auto shares = std::make_shared<Shares>();
    q::media::ShareRunner runner = [shares](q::api::ShareSource source, std::shared_ptr<q::webrtc::DataChannel> channel,
                                            q::media::CallEventSender, q::media::SharedFlag stop,
                                            q::media::SharedFlag system_audio) -> q::runtime::Task<void> {
        {
            std::lock_guard lock(shares->m);
            shares->started.push_back({source, {stop, system_audio}});
            shares->labels.push_back(channel->label());
        }
        while (!stop->load()) co_await q::runtime::sleep_for(20ms);
    };
    connect(runner);
    using namespace q::api::call_event;
    using namespace q::api::call_command;
    auto has = [](const Party& p, const q::api::CallEvent& e) {
        return p.log.wait([&](const auto& evs) { return std::ranges::find(evs, e) != evs.end(); }, 5s);
    };
    // A control byte sent before the channel opens is dropped: send until the peer has it.
    auto until_seen = [&](Party& from, q::api::CallCommand command, const Party& to, const q::api::CallEvent& e) {
        for (int i = 0; i < 50; ++i) {
            from.commands->send(command);
            if (to.log.wait([&](const auto& evs) { return std::ranges::find(evs, e) != evs.end(); }, 200ms)) return true;
        }
        return false;
    };
    // Ann's channel is her own "screenshare"; Bob's is the one Ann opened.
    EXPECT_TRUE(until_seen(ann, SetRemoteStreamMuted{true}, bob, PeerStreamAudio{true}));
    EXPECT_TRUE(until_seen(bob, SetRemoteStreamMuted{false}, ann, PeerStreamAudio{false}));

    ann.commands->send(SetShareSystemAudio{true});  // no share yet: nothing to change
    ann.commands->send(StartShare{{q::api::ShareSource::Kind::Window, "7", {}}, false});
    ASSERT_TRUE(q::testing::pump_until([&] { std::lock_guard l(shares->m); return shares->started.size() == 1; }, 5.0));
    ann.commands->send(SetShareSystemAudio{true});
    ann.commands->send(StartShare{{q::api::ShareSource::Kind::Monitor, "0", {}}, true});
    ASSERT_TRUE(q::testing::pump_until([&] { std::lock_guard l(shares->m); return shares->started.size() == 2; }, 5.0));
    {
        std::lock_guard l(shares->m);
        EXPECT_EQ(shares->labels[0], "screenshare");
        EXPECT_EQ(shares->started[0].first, (q::api::ShareSource{q::api::ShareSource::Kind::Window, "7", {}}));
        EXPECT_TRUE(shares->started[0].second.second->load()) << "switched on while the first share ran";
        EXPECT_TRUE(shares->started[0].second.first->load()) << "a new share stops the running one";
        EXPECT_FALSE(shares->started[1].second.first->load());
    }
    // Bob mutes the sound of Ann's share: her system audio goes silent. Once she has switched it
    // off herself, Bob's unmute leaves it off; she alone switches it on again.
    const auto audio = [&] {
        std::lock_guard l(shares->m);
        return shares->started[1].second.second;
    }();
    auto unmutes_at_ann = [&] {
        const auto evs = ann.log.events();
        return std::ranges::count(evs, q::api::CallEvent(PeerStreamAudio{false}));
    };
    bob.commands->send(SetRemoteStreamMuted{true});
    EXPECT_TRUE(q::testing::pump_until([&] { return !audio->load(); }, 5.0));
    ann.commands->send(SetShareSystemAudio{false});
    const auto unmutes = unmutes_at_ann();
    bob.commands->send(SetRemoteStreamMuted{false});
    EXPECT_TRUE(q::testing::pump_until([&] { return unmutes_at_ann() > unmutes; }, 5.0));
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(audio->load()) << "the peer's unmute switched on what the user switched off";
    ann.commands->send(SetShareSystemAudio{true});
    EXPECT_TRUE(q::testing::pump_until([&] { return audio->load(); }, 5.0));

    ann.commands->send(StopShare{});
    EXPECT_TRUE(has(bob, StreamEnded{}));
    ann.commands->send(SetShareSystemAudio{false});  // the share is gone: its flag is not touched
    std::this_thread::sleep_for(200ms);
    std::lock_guard l(shares->m);
    EXPECT_TRUE(shares->started[1].second.first->load());
    EXPECT_TRUE(shares->started[1].second.second->load());
    EXPECT_EQ(ann.log.count_kind(7), 0u) << "no notice while a channel exists";
}

TEST_F(CallSessions, AShareWithoutADataChannelOrCaptureGivesItsNotice) {
    // No candidate reaches either side, so nothing connects: Bob never gets Ann's channel.
    q::fixtures::add_call_routes(w.backend, {.description_candidates = false});
    w.backend.answer("POST", "/calls/{}/ice", q::fixtures::Reply::json({{"ok", true}}));
    w.backend.answer("GET", "/calls/{}/ice", q::fixtures::Reply::json({{"candidates", q::fixtures::Json::array()}}));
    const Ring r = ring();
    start(bob, "bob", q::api::call_role::Callee{r.call_id, r.offer_sdp}, "Call_B_Mic", "Call_B_Speaker");
    auto notice = [](const Party& p) {
        EXPECT_TRUE(p.log.wait_for_kind(7, 10s));
        for (const auto& e : p.log.events())
            if (const auto* n = std::get_if<q::api::call_event::ShareStopped>(&e)) return std::optional(n->why);
        return std::optional<Why>();
    };
    bob.commands->send(q::api::call_command::StartShare{{q::api::ShareSource::Kind::Monitor, "0", {}}, true});
    EXPECT_EQ(notice(bob), Why::NotReady);
    // Ann has her own channel, but this session was given no screen capture.
    ann.commands->send(q::api::call_command::StartShare{{q::api::ShareSource::Kind::Monitor, "0", {}}, true});
    EXPECT_EQ(notice(ann), Why::NoCapture);
}

// Whether a received frame shows the test window's pattern, loosely (JPEG of quality 55).
bool shows_pattern(const std::vector<std::uint8_t>& jpeg, std::uint32_t width, std::uint32_t height) {
    const auto image = q::media::decode_jpeg(jpeg);
    if (!image || image->width != width || image->height != height) return false;
    for (auto [x, y] : {std::pair{width / 4, height / 2}, {width * 3 / 4, height / 4}, {width * 3 / 4, height * 3 / 4}}) {
        const auto want = q::testing::pattern_at(width, height, x, y);
        const auto* p = image->rgb.data() + (std::size_t(y) * width + x) * 3;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(want[c])) > 40) return false;
    }
    return true;
}

q::runtime::Task<void> counted_share(q::runtime::Task<void> share, std::shared_ptr<std::atomic<int>> runs) {
    co_await std::move(share);
    ++*runs;
}

std::vector<std::vector<std::uint8_t>> frames_of(const Party& p) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& e : p.log.events())
        if (const auto* f = std::get_if<q::api::call_event::StreamFrame>(&e)) out.push_back(f->bytes);
    return out;
}

TEST_F(CallSessions, AWindowAnnSharesReachesBobOverTheCallsDataChannelUntilEitherSideEndsIt) {
    using namespace q::api::call_event;
    using namespace q::api::call_command;
    constexpr std::uint8_t stream_frame = 5, stream_ended = 6, share_stopped = 7, share_stats = 8, share_started = 10;
    q::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    q::testing::XWindows windows(x.display());
    const auto window = windows.show("Shared", 40, 30, 320, 200);
    // The shipped pace, but for a source titled "quick", whose window closes: it gives up sooner.
    auto runs = std::make_shared<std::atomic<int>>(0);
    // The task must own what it uses: the runner goes with Ann's session, the share may not.
    q::media::ShareRunner runner = [runs, display = x.display()](q::api::ShareSource source,
                                                                 std::shared_ptr<q::webrtc::DataChannel> channel,
                                                                 q::media::CallEventSender events, q::media::SharedFlag stop,
                                                                 q::media::SharedFlag system_audio) {
        q::media::ShareChannelOptions options{.display = display};
        if (source.title == "quick") options.capture = {.period = 20ms, .resolve_every = 8, .give_up_after = 32};
        source.title.clear();
        return counted_share(q::media::run_screen_share_channel(std::move(source), std::move(channel), std::move(events),
                                                                std::move(stop), std::move(system_audio), options),
                             runs);
    };
    const Ring r = connect(runner);
    const q::api::ShareSource source{q::api::ShareSource::Kind::Window, q::media::window_source_id(window), {}};
    ann.commands->send(StartShare{source, false});
    ASSERT_TRUE(ann.log.wait_for_kind(share_started, 10s)) << kinds(ann);
    ASSERT_TRUE(bob.log.wait([](const auto& evs) {
        return std::ranges::count_if(evs, [](const auto& e) { return std::holds_alternative<StreamFrame>(e); }) >= 3;
    }, 10s)) << kinds(bob);
    for (const auto& frame : frames_of(bob)) EXPECT_TRUE(shows_pattern(frame, 320, 200));
    // About a second of frames gives both sides their statistics.
    ASSERT_TRUE(ann.log.wait_for_kind(share_stats, 5s));
    ASSERT_TRUE(bob.log.wait_for_kind(share_stats, 5s));
    for (const auto& e : ann.log.events()) {
        if (const auto* s = std::get_if<ShareStats>(&e)) {
            EXPECT_GT(s->stats.fps, 4.0f);
            EXPECT_LE(s->stats.fps, 9.0f) << "at most 8 frames a second";
            EXPECT_FALSE(s->stats.system_audio);
        }
    }

    // Ann stops: Bob's stream ends, and Ann hears no notice of her own stop.
    ann.commands->send(StopShare{});
    ASSERT_TRUE(bob.log.wait_for_kind(stream_ended, 5s));
    ASSERT_TRUE(q::testing::pump_until([&] { return runs->load() == 1; }, 5.0));
    const std::size_t frames_then = bob.log.count_kind(stream_frame);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(bob.log.count_kind(stream_frame), frames_then) << "no frame after the end";
    EXPECT_EQ(ann.log.count_kind(share_stopped), 0u);

    // The shared window closes: the capture gives up, Bob's stream ends and Ann hears why.
    const auto closing = windows.show("Closing", 40, 30, 160, 100);
    ann.commands->send(StartShare{{q::api::ShareSource::Kind::Window, q::media::window_source_id(closing), "quick"}, false});
    ASSERT_TRUE(bob.log.wait([](const auto& evs) {
        return !evs.empty() && std::holds_alternative<StreamFrame>(evs.back());
    }, 10s));
    windows.close(closing);
    ASSERT_TRUE(ann.log.wait_for_kind(share_stopped, 10s));
    for (const auto& e : ann.log.events()) {
        if (const auto* n = std::get_if<ShareStopped>(&e)) {
            EXPECT_EQ(n->why, ShareStopped::Why::SourceGone);
        }
    }
    EXPECT_TRUE(bob.log.wait([&](const auto& evs) { return std::holds_alternative<StreamEnded>(evs.back()); }, 5s));
    ASSERT_TRUE(q::testing::pump_until([&] { return runs->load() == 2; }, 5.0));

    // A third share, and Bob hangs up: Ann's session ends and takes the share with it.
    ann.commands->send(StartShare{source, false});
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.log.count_kind(share_started) == 3; }, 10.0));
    bob.task.abort();
    q::api::BackendObject args{{"callId", r.call_id}};
    ASSERT_TRUE(w.call("bob", "calls:endCall", args));
    ASSERT_TRUE(ann.log.wait_for_kind(ended, 10s));
    EXPECT_TRUE(q::testing::pump_until([&] { return runs->load() == 3; }, 5.0)) << "the share outlived the call";
    EXPECT_EQ(ann.log.count_kind(share_stopped), 1u) << "the call's end stops the share quietly";
}

TEST_F(CallSessions, TheSystemAudioOfAnnsSharePlaysAtBobsUntilEitherSideSilencesIt) {
    using namespace q::api::call_command;
    q::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    q::testing::XWindows windows(x.display());
    const auto window = windows.show("Shared", 40, 30, 160, 100);
    // What Ann's computer plays: a 1 kHz tone into the default sink, with no input set up to
    // carry it; the share takes it from the sound server's monitor.
    q::testing::LoadedModules modules;
    modules.load("module-sine sink=speakers frequency=1000");
    ann.mic_muted->store(true);  // Bob hears Ann's system audio alone
    connect(q::media::screen_share_runner({.audio = host, .display = x.display()}));
    ann.commands->send(StartShare{{q::api::ShareSource::Kind::Window, q::media::window_source_id(window), {}}, true});
    ASSERT_TRUE(ann.log.wait_for_kind(10, 10s)) << kinds(ann);
    auto tone_at_bob = [&] {
        for (int i = 0; i < 10; ++i) {
            const auto [frequency, level] = heard("call_b_out");
            if (std::abs(frequency - 1000.0) < 15.0 && level > 0.02) return true;
        }
        return false;
    };
    auto silence_at_bob = [&] {
        for (int i = 0; i < 10; ++i)
            if (heard("call_b_out").second < 0.01) return true;
        return false;
    };
    EXPECT_TRUE(tone_at_bob()) << "Ann's system audio at Bob's speaker";
    // Bob mutes the sound of Ann's share, and unmutes it: Ann's own choice (on) holds again.
    bob.commands->send(SetRemoteStreamMuted{true});
    EXPECT_TRUE(silence_at_bob());
    bob.commands->send(SetRemoteStreamMuted{false});
    EXPECT_TRUE(tone_at_bob());
    // Ann switches it off herself.
    ann.commands->send(SetShareSystemAudio{false});
    EXPECT_TRUE(silence_at_bob());
    ann.commands->send(StopShare{});
}

TEST_F(CallSessions, AShareWhoseChannelNeverOpensSaysSoUnlessItWasStopped) {
    // Nothing connects, so Ann's own channel never opens.
    q::fixtures::add_call_routes(w.backend, {.description_candidates = false});
    w.backend.answer("POST", "/calls/{}/ice", q::fixtures::Reply::json({{"ok", true}}));
    w.backend.answer("GET", "/calls/{}/ice", q::fixtures::Reply::json({{"candidates", q::fixtures::Json::array()}}));
    // The shipped wait of 10 s, but for a source titled "quick".
    q::media::ShareRunner runner = [](q::api::ShareSource source, std::shared_ptr<q::webrtc::DataChannel> channel,
                                      q::media::CallEventSender events, q::media::SharedFlag stop, q::media::SharedFlag audio) {
        q::media::ShareChannelOptions options;
        if (source.title == "quick") options.open_wait = 300ms;
        return q::media::run_screen_share_channel(std::move(source), std::move(channel), std::move(events), std::move(stop),
                                                  std::move(audio), options);
    };
    ring({}, runner);
    const auto started = std::chrono::steady_clock::now();
    ann.commands->send(q::api::call_command::StartShare{{q::api::ShareSource::Kind::Monitor, "screen", {}}, false});
    ASSERT_TRUE(ann.log.wait_for_kind(7, 15s));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
    EXPECT_EQ(ann.log.events().back(),
              q::api::CallEvent(q::api::call_event::ShareStopped{q::api::call_event::ShareStopped::Why::NeverOpened}));
    // Stopped while it waits: it ends without a word.
    ann.commands->send(q::api::call_command::StartShare{{q::api::ShareSource::Kind::Monitor, "screen", "quick"}, false});
    ann.commands->send(q::api::call_command::StopShare{});
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(ann.log.count_kind(7), 1u);
    EXPECT_EQ(ann.log.count_kind(10), 0u) << "a share that never ran never started";
}

TEST_F(CallSessions, TheCalleeHangsUpAndTheCallerEndsWithoutABackendCall) {
    const Ring r = connect();
    bob.task.abort();
    q::api::BackendObject args{{"callId", r.call_id}};
    ASSERT_TRUE(w.call("bob", "calls:endCall", args));
    ASSERT_TRUE(ann.log.wait_for_kind(ended, 10s));
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 10.0));
    // A connected call that the peer ended is not ended again on the backend.
    int ends = 0;
    for (const auto& req : w.backend.requests()) ends += req.target == "/calls/" + r.call_id + "/end";
    EXPECT_EQ(ends, 1);
}

TEST_F(CallSessions, ADeclinedCallEndsTheCallerAndIsEndedOnTheBackend) {
    const Ring r = ring();
    ASSERT_TRUE(ann.log.wait_for_kind(placed, 10s));
    q::api::BackendObject args{{"callId", r.call_id}, {"accept", false}};
    ASSERT_TRUE(w.call("bob", "calls:respond", args));
    ASSERT_TRUE(ann.log.wait_for_kind(ended, 10s));
    // The caller is told of the decline.
    bool told = false;
    for (const auto& e : ann.log.events())
        if (const auto* end = std::get_if<q::api::call_event::Ended>(&e)) told = end->declined;
    EXPECT_TRUE(told) << kinds(ann);
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 10.0));
    int ends = 0;
    for (const auto& req : w.backend.requests()) ends += req.target == "/calls/" + r.call_id + "/end";
    EXPECT_EQ(ends, 1) << "a call that never connected is ended by the caller";
}

// The user hears "No answer"; the log keeps the ICE state and candidate counts.
TEST_F(CallSessions, AnUnansweredCallTimesOutWithTheIceStateAndCandidateCounts) {
    q::log::Capture logged;
    q::media::CallTimings quick;
    quick.connect_timeout = 2s;
    ring(quick);
    ASSERT_TRUE(ann.log.wait_for_kind(failed, 5s));
    EXPECT_EQ(ann.failure(), q::api::call_event::Failed{q::api::call_event::Failed::Kind::NoAnswer});
    const std::string text = logged.text();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Connection timed out \(ICE state: \w+, local candidates: [1-9]\d*, remote: 0\))")))
        << text;
}

TEST_F(CallSessions, CandidatesThatCannotConnectEndInConnectionLost) {
    // The backend passes no candidate on, in descriptions or otherwise; the only one each side
    // gets is a closed port on this machine.
    q::fixtures::add_call_routes(w.backend, {.description_candidates = false});
    w.backend.answer("POST", "/calls/{}/ice", q::fixtures::Reply::json({{"ok", true}}));
    w.backend.answer("GET", "/calls/{}/ice", q::fixtures::Reply::json({{"candidates", q::fixtures::Json::array()}}));
    const Ring r = ring();
    start(bob, "bob", q::api::call_role::Callee{r.call_id, r.offer_sdp}, "Call_B_Mic", "Call_B_Speaker");
    // Both descriptions are in place once Bob's answer reached the backend.
    ASSERT_TRUE(q::testing::pump_until([&] {
        for (const auto& req : w.backend.requests())
            if (req.target == "/calls/" + r.call_id + "/answer") return true;
        return false;
    }, 15.0));
    std::this_thread::sleep_for(500ms);
    const q::webrtc::IceCandidateInit dead{"candidate:1 1 UDP 2122260223 127.0.0.1 9 typ host", "0", 0, {}};
    w.backend.push_socket_text(
        q::fixtures::Json{{"type", "call.ice"}, {"payload", {{"call_id", r.call_id}, {"candidate", q::media::candidate_text(dead)}}}}
            .dump());
    ASSERT_TRUE(ann.log.wait_for_kind(failed, 40s)) << "no failure; kinds: " << kinds(ann) << " / " << kinds(bob);
    EXPECT_EQ(ann.failure(), q::api::call_event::Failed{q::api::call_event::Failed::Kind::ConnectionLost});
}

TEST_F(CallSessions, TheCallGoesOnWhileTheBackendIsAway) {
    const Ring r = connect();
    w.backend.go_away();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(ann.log.count_kind(ended) + ann.log.count_kind(failed), 0u) << ann.text_of_failure();
    EXPECT_EQ(bob.log.count_kind(ended) + bob.log.count_kind(failed), 0u) << bob.text_of_failure();
    EXPECT_NEAR(heard("call_b_out").first, 440.0, 15.0) << "the audio goes peer to peer";
    // Back again: once the sockets have reopened, the peer's hang-up reaches the session.
    w.backend.come_back();
    ASSERT_TRUE(q::testing::pump_until([&] { return w.backend.open_sockets() >= 2; }, 20.0));
    q::api::BackendObject args{{"callId", r.call_id}};
    ASSERT_TRUE(w.call("bob", "calls:endCall", args));
    // Only the frame ends a session (a lost connection posts Ended but leaves it running).
    EXPECT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished() && bob.task.is_finished(); }, 10.0));
    EXPECT_GE(ann.log.count_kind(ended), 1u);
}

// A peer that vanishes (killed: no hang-up, no goodbye on the connection) ends the call on the
// other side once nothing has come from it for the silence period; the backend hears the end.
TEST_F(CallSessions, ACallWhosePeerVanishedEndsAsLostContact) {
    q::media::CallTimings quick;
    quick.silence_timeout = 3s;  // past the keepalive of a side that sends no voice
    const Ring r = ring(quick);
    start(bob, "bob", q::api::call_role::Callee{r.call_id, r.offer_sdp}, "Call_B_Mic", "Call_B_Speaker");
    ASSERT_TRUE(ann.log.wait_for_kind(connected, 15s)) << ann.text_of_failure();
    ASSERT_TRUE(bob.log.wait_for_kind(connected, 15s)) << bob.text_of_failure();
    // Still up past the silence period while Bob is there, even with his microphone muted.
    bob.mic_muted->store(true);
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(ann.log.count_kind(failed), 0u) << ann.text_of_failure();

    bob.task.abort();
    ASSERT_TRUE(ann.log.wait_for_kind(failed, 10s)) << kinds(ann);
    EXPECT_EQ(ann.failure(), (q::api::call_event::Failed{.kind = q::api::call_event::Failed::Kind::Silent, .seconds = 3}));
}

// A hang-up goes over the call's own connection as the session is let go: with the backend gone
// it still ends the peer's call, long before the silence watch (set far out here; the shipped
// period is the next test's), as a hang-up and not as lost contact, whichever side hangs up.
class HangUpWithTheBackendGone : public CallSessions {
protected:
    void hang_up(bool caller_hangs_up) {
        q::media::CallTimings patient;
        patient.silence_timeout = 120s;
        const Ring r = ring(patient);
        start(bob, "bob", q::api::call_role::Callee{r.call_id, r.offer_sdp}, "Call_B_Mic", "Call_B_Speaker", patient);
        ASSERT_TRUE(ann.log.wait_for_kind(connected, 15s)) << ann.text_of_failure();
        ASSERT_TRUE(bob.log.wait_for_kind(connected, 15s)) << bob.text_of_failure();
        w.backend.go_away();
        Party& leaving = caller_hangs_up ? ann : bob;
        Party& staying = caller_hangs_up ? bob : ann;
        // As the reducer does: the hang-up, then the session let go.
        leaving.commands->send(q::api::call_command::HangUp{});
        leaving.task.abort();
        ASSERT_TRUE(staying.log.wait_for_kind(ended, 30s)) << kinds(staying);
        bool told = false;
        for (const auto& e : staying.log.events())
            if (const auto* end = std::get_if<q::api::call_event::Ended>(&e)) told = told || end->peer_left;
        EXPECT_TRUE(told) << kinds(staying);
        EXPECT_EQ(staying.log.count_kind(failed), 0u) << staying.text_of_failure();
    }
};

TEST_F(HangUpWithTheBackendGone, TheCallersReachesTheCallee) { hang_up(true); }
TEST_F(HangUpWithTheBackendGone, TheCalleesReachesTheCaller) { hang_up(false); }

// The period the client ships: two users who both stay muted keep their call, since the
// connection's own reports still come while no voice does; once one vanishes, the other's call
// fails as lost contact for those 10 seconds.
TEST_F(CallSessions, AQuietCallStaysUpPastTheShippedSilencePeriod) {
    EXPECT_EQ(q::media::CallTimings{}.silence_timeout, 10s);
    ann.mic_muted->store(true);
    bob.mic_muted->store(true);
    connect();
    std::this_thread::sleep_for(12s);
    EXPECT_EQ(ann.log.count_kind(failed), 0u) << ann.text_of_failure();
    EXPECT_EQ(bob.log.count_kind(failed), 0u) << bob.text_of_failure();
    EXPECT_EQ(ann.log.count_kind(ended), 0u);

    bob.task.abort();
    ASSERT_TRUE(ann.log.wait_for_kind(failed, 30s)) << kinds(ann);
    EXPECT_EQ(ann.failure(), (q::api::call_event::Failed{.kind = q::api::call_event::Failed::Kind::Silent, .seconds = 10}));
}

TEST_F(CallSessions, ACallerCancelledWhileStartingSendsAndPostsNothingMore) {
    w.backend.answer("POST", "/calls", q::fixtures::Reply::with_mode(q::fixtures::Reply::Mode::NoReply));
    start(ann, "ann", q::api::call_role::Caller{"d1", "u-bob"}, "Test_Mic", "Call_A_Speaker");
    ASSERT_TRUE(q::testing::pump_until([&] { return w.backend.requests().size() == 1; }, 10.0));
    ann.task.abort();
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 5.0));
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(w.backend.requests().size(), 1u) << w.backend.requests().back().target;
    ASSERT_EQ(ann.log.events().size(), 1u);
    EXPECT_EQ(q::api::call_event_kind(ann.log.events()[0]), connecting);
    // Its devices were let go with it.
    EXPECT_LT(heard("call_a_out").second, 0.01);
}

TEST_F(CallSessions, ACallerLetGoBeforeTheBackendAnsweredEndsTheCallItsReplyNames) {
    // The backend rings Bob at once but answers Ann's request only two seconds later.
    w.backend.hold("POST", "/calls", 2s);
    auto promise = std::make_shared<std::promise<std::string>>();
    auto ended_at_bob = promise->get_future();
    w.handles.push_back(q::runtime::spawn(w.runtime.executor(),
                                          wait_for_signal(bob.client->realtime_events.subscribe(), q::api::CallSignalKind::Ended, promise)));
    const Ring r = ring();
    // Ann cancels while her request waits: her subscription lets the events go and aborts the session.
    ann.log.stop();
    ASSERT_TRUE(q::testing::pump_until([&] { return ann.log.stopped(); }, 5.0));
    ann.task.abort();
    ASSERT_EQ(ended_at_bob.wait_for(10s), std::future_status::ready) << "Bob's call rings on";
    EXPECT_EQ(ended_at_bob.get(), r.call_id);
    int ends = 0;
    for (const auto& req : w.backend.requests()) ends += req.target == "/calls/" + r.call_id + "/end";
    EXPECT_EQ(ends, 1);
}

TEST_F(CallSessions, ADeclineThatComesBeforeTheCallersOwnReplyEndsTheCaller) {
    w.backend.hold("POST", "/calls", 3s);
    const Ring r = ring();
    // Bob declines while Ann's request still waits for its reply.
    q::api::BackendObject args{{"callId", r.call_id}, {"accept", false}};
    ASSERT_TRUE(w.call("bob", "calls:respond", args));
    ASSERT_EQ(ann.log.count_kind(placed), 0u) << "the reply came before the decline";
    ASSERT_TRUE(ann.log.wait_for_kind(ended, 10s)) << kinds(ann);
    EXPECT_TRUE(q::testing::pump_until([&] { return ann.task.is_finished(); }, 10.0));
    EXPECT_EQ(ann.log.count_kind(failed), 0u) << ann.text_of_failure();
    EXPECT_EQ(q::api::call_event_kind(ann.log.events().at(1)), placed);
}

TEST_F(CallSessions, SetUpFailuresPostTheirKindAndSendNothing) {
    struct Case {
        const char* name;
        q::api::CallRole role;
        bool microphone;
        q::api::call_event::Failed failure;
    };
    using Kind = q::api::call_event::Failed::Kind;
    const Case cases[] = {
        {"callee without an offer", q::api::call_role::Callee{"call-x", ""}, true, {Kind::NoOffer}},
        {"callee without a call", q::api::call_role::Callee{"", "{}"}, true, {Kind::NoCall}},
        {"callee with a bad offer", q::api::call_role::Callee{"call-x", "not json"}, true, {Kind::BadOffer}},
        {"caller without a target", q::api::call_role::Caller{"d1", ""}, true, {Kind::NoTarget}},
        // Checked before anything starts, so nothing goes out for it either.
        {"no microphone", q::api::call_role::Caller{"d1", "u-bob"}, false,
         {.kind = Kind::DevicesMissing, .missing = q::api::MissingDevices::Microphone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.backend.clear_requests();
        Party p;
        p.client = ann.client;
        auto ch = q::runtime::make_channel<q::api::CallCommand>();
        q::media::CallSession session{"tok-ann", c.role, "Test_Mic", "Call_A_Speaker", p.client,
                                      c.microphone ? host : nullptr, host, p.mic_muted, p.deafened,
                                      std::make_shared<std::atomic<float>>(0.008f), p.gains, std::move(ch.second)};
        const auto ex = w.runtime.executor();
        p.task = q::runtime::spawn(ex, q::media::run_call_session(std::move(session), p.log.start(ex)));
        ASSERT_TRUE(p.log.wait_for_kind(failed, 10s));
        EXPECT_EQ(p.failure(), c.failure) << p.text_of_failure();
        EXPECT_TRUE(q::testing::pump_until([&] { return p.task.is_finished(); }, 5.0));
        EXPECT_TRUE(w.backend.requests().empty()) << w.backend.requests().front().target;
    }
}

}  // namespace
