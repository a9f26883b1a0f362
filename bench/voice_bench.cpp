// A call on a private PulseAudio server, as a listener hears it: two clients in this process
// against the loopback backend, each on the real device layer with a pipe source as its
// microphone and a null sink as its speaker. Ann's microphone plays 200 ms bursts of 440 Hz with
// 800 ms of silence between them, Bob's a steady 660 Hz. Prints, each with its ratio to the
// goal:
// - how whole Bob's voice arrives at Ann's speaker: the share of 10 ms windows that carry it
//   (goal 99.5 %) and the longest gap (goal 60 ms);
// - mouth-to-ear delay, from the moment a burst's first sample goes into Ann's microphone to
//   its arrival at Bob's speaker monitor, median and 95th percentile over 20 bursts (goals 80
//   and 120 ms); it includes the sound server's own stages (the pipe source, the sink's 30 ms,
//   the monitor's 5 ms fragments);
// - the CPU of one call, both clients' threads halved, as a share of one core (goal: the 2.2 %
//   a two-person channel takes in Mumble).
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

#include "call_sides.hpp"
#include "loopback_backend.hpp"
#include "media/audio_devices.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/pulse_server.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int bursts = 20;
// 10 ms chunks: 200 ms on, 800 off, so that a delay of up to 800 ms is still told apart.
constexpr std::uint64_t burst_chunks = 20, cycle_chunks = 100;

// When each burst went into Ann's microphone.
struct Onsets {
    std::mutex mutex;
    bool noting = false;
    std::vector<Clock::time_point> at;
};

// A monitor recorded with the time each piece came in, so that a sample's arrival is known.
struct TimedRecording {
    std::vector<std::int16_t> samples;
    std::vector<std::pair<std::size_t, Clock::time_point>> marks;  // samples so far, and when

    Clock::time_point time_of(std::size_t index) const {
        const auto it = std::lower_bound(marks.begin(), marks.end(), index + 1,
                                         [](const auto& m, std::size_t i) { return m.first < i; });
        if (it == marks.end()) return marks.back().second;
        return it->second - std::chrono::microseconds(std::int64_t(it->first - 1 - index) * 1'000'000 / 24'000);
    }
};

TimedRecording record_timed(const std::string& source, double seconds, pid_t* recorder) {
    *recorder = gettid();
    TimedRecording r;
    FILE* pipe = popen(("parec --device=" + source +
                        " --rate=24000 --channels=1 --format=s16le --latency-msec=5 --raw 2>/dev/null").c_str(),
                       "r");
    if (!pipe) return r;
    const auto wanted = std::size_t(seconds * 24000);
    std::vector<std::int16_t> piece(120);
    std::size_t odd = 0;  // a byte of a sample split between two reads
    std::vector<char> bytes(240);
    while (r.samples.size() < wanted) {
        const ssize_t n = read(fileno(pipe), bytes.data() + odd, bytes.size() - odd);
        if (n <= 0) break;
        const auto now = Clock::now();
        const std::size_t have = odd + std::size_t(n);
        const std::size_t whole = have / 2;
        const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data());
        r.samples.insert(r.samples.end(), s, s + whole);
        odd = have % 2;
        if (odd) bytes[0] = bytes[have - 1];
        r.marks.emplace_back(r.samples.size(), now);
    }
    pclose(pipe);
    return r;
}

// The arrival of each burst: the first sample after its onset whose level reaches 30 % of the
// bursts' own level, within 800 ms.
std::vector<double> delays_ms(const TimedRecording& r, const std::vector<Clock::time_point>& onsets) {
    std::vector<std::int16_t> magnitudes;
    for (const auto s : r.samples) magnitudes.push_back(std::int16_t(std::min(32767, std::abs(int(s)))));
    auto sorted = magnitudes;
    std::ranges::sort(sorted);
    const double level = sorted.empty() ? 0.0 : double(sorted[sorted.size() * 9 / 10]);
    std::vector<double> out;
    if (level < 300.0 || r.marks.empty()) return out;
    std::size_t from = 0;
    for (const auto onset : onsets) {
        while (from < r.samples.size() && r.time_of(from) < onset) ++from;
        for (std::size_t i = from; i < r.samples.size(); ++i) {
            const double ms = std::chrono::duration<double, std::milli>(r.time_of(i) - onset).count();
            if (ms > 800.0) break;
            if (magnitudes[i] >= 0.3 * level) {
                out.push_back(ms);
                from = i;
                break;
            }
        }
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::ranges::sort(v);
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates on loopback, no STUN
    auto started = q::testing::PulseServer::start();
    if (!started) {
        std::printf("voice: no private PulseAudio server: %s\n", started.error().c_str());
        return 1;
    }
    std::unique_ptr<q::testing::PulseServer> pulse(*started);
    auto onsets = std::make_shared<Onsets>();
    pulse->load("module-null-sink sink_name=voice_a_out rate=48000 sink_properties=device.description=Voice_A_Speaker");
    pulse->load("module-null-sink sink_name=voice_b_out rate=48000 sink_properties=device.description=Voice_B_Speaker");
    pulse->add_tone_source("voice_b_mic", "Voice_B_Mic", 660.0);
    pulse->add_source("voice_a_mic", "Voice_A_Mic", [onsets](std::span<std::int16_t> chunk, std::uint64_t at) {
        const std::uint64_t index = at / chunk.size();
        const bool on = index % cycle_chunks < burst_chunks;
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = on ? std::int16_t(16383 * std::sin(2 * M_PI * 440.0 * double(at + i) / 48000)) : std::int16_t(0);
        if (on && index % cycle_chunks == 0) {
            std::lock_guard lock(onsets->mutex);
            if (onsets->noting) onsets->at.push_back(Clock::now());
        }
    });
    QCoreApplication app(argc, argv);

    q::fixtures::LoopbackBackend backend;
    q::bench::add_call_world(backend);
    // Everything before the clients is the bench's own: the server's feeders, the backend.
    const std::set<pid_t> not_clients = q::bench::thread_ids();

    auto host = std::make_shared<q::media::QtAudioHost>();
    if (!q::testing::pump_until([&] { return q::media::list_output_devices(host.get()).size() >= 2; }, 5.0)) {
        std::printf("voice: the server's devices did not show\n");
        return 1;
    }
    q::runtime::Runtime rt(2);
    q::bench::Side ann, bob;
    for (auto [side, token, mic, speaker] : {std::tuple{&ann, "tok-ann", "Voice_A_Mic", "Voice_A_Speaker"},
                                             std::tuple{&bob, "tok-bob", "Voice_B_Mic", "Voice_B_Speaker"}}) {
        side->input_host = host;
        side->output_host = host;
        side->input_device = mic;
        side->output_device = speaker;
        side->client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
        q::client::set_session_token(*side->client, token);
        q::client::start_connection_once(side->client);
    }
    for (int i = 0; i < 500 && backend.open_sockets() < 2; ++i) std::this_thread::sleep_for(10ms);
    auto ringer = q::runtime::spawn(rt.executor(), q::bench::answer_when_rung(bob.client->realtime_events.subscribe(), &rt, &bob));
    q::bench::start(rt, ann, "tok-ann", q::api::call_role::Caller{"d1", "u-bob"});
    if (!q::testing::pump_until([&] { return (ann.connected && bob.connected) || ann.failed || bob.failed; }, 20.0) ||
        ann.failed || bob.failed) {
        std::printf("voice: the call did not connect\n");
        return 1;
    }
    q::testing::pump_until([] { return false; }, 1.0);  // the queues fill, the gains settle

    // The recorders' first second goes: a monitor that starts recording resets its sink's latency.
    const double settle = 1.0;
    const double seconds = bursts * double(cycle_chunks) / 100.0 + settle + 0.5;
    pid_t recorders[2] = {0, 0};
    const auto c0 = q::bench::thread_cpu();
    const auto w0 = Clock::now();
    TimedRecording at_bob;
    std::vector<std::int16_t> at_ann;
    std::thread ann_ears([&] {
        recorders[0] = gettid();
        at_ann = pulse->record("voice_a_out.monitor", seconds);
    });
    std::thread bob_ears([&] { at_bob = record_timed("voice_b_out.monitor", seconds, &recorders[1]); });
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    {
        std::lock_guard lock(onsets->mutex);
        onsets->noting = true;
    }
    ann_ears.join();
    bob_ears.join();
    const auto c1 = q::bench::thread_cpu();
    const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - w0).count();
    std::vector<Clock::time_point> noted;
    {
        std::lock_guard lock(onsets->mutex);
        onsets->noting = false;
        noted = onsets->at;
    }

    const auto whole = q::testing::continuity(q::testing::as_float(at_ann), 24000, 660.0, std::size_t(settle * 24000));
    std::printf("voice: Bob's steady tone at Ann's speaker over %.0f s: %.2f %% of 10 ms windows carried, ratio to the "
                "99.5 %% goal %.3f; longest gap %d ms, ratio to the 60 ms goal %.2f; level %.1f dBFS\n",
                seconds - settle, whole.carried * 100.0, whole.carried / 0.995, whole.longest_gap_ms, whole.longest_gap_ms / 60.0,
                20.0 * std::log10(std::max(whole.median_level, 1e-6)));

    const auto delays = delays_ms(at_bob, noted);
    const double median = percentile(delays, 0.5), p95 = percentile(delays, 0.95);
    std::printf("voice: mouth-to-ear, Ann's microphone to Bob's speaker monitor, %zu of %zu bursts: median %.1f ms, ratio "
                "to the 80 ms goal %.2f; p95 %.1f ms, ratio to the 120 ms goal %.2f; min %.1f, max %.1f ms\n",
                delays.size(), noted.size(), median, median / 80.0, p95, p95 / 120.0, percentile(delays, 0.0),
                percentile(delays, 1.0));
    std::printf("  each burst, ms:");
    for (const double d : delays) std::printf(" %.0f", d);
    std::printf("\n");

    double clients = 0;
    std::map<std::string, double> by_thread;
    for (const auto& [id, t] : c1) {
        if (not_clients.contains(id) || id == recorders[0] || id == recorders[1]) continue;
        const auto was = c0.find(id);
        const double used = double(t.ns - (was == c0.end() ? 0 : was->second.ns));
        clients += used;
        by_thread[t.name] += used / wall_ns * 1e3;
    }
    const double share = clients / wall_ns / 2.0 * 100.0;
    std::printf("voice: CPU of one call on the sound server (both clients' threads, halved): %.2f %% of one core, "
                "ratio to Mumble's 2.2 %% %.2f\n  both clients by thread name, ms of CPU per second:",
                share, share / 2.2);
    for (const auto& [name, ms] : by_thread)
        if (ms >= 0.05) std::printf(" %s %.2f;", name.c_str(), ms);
    std::printf("\n");

    for (q::bench::Side* s : {&ann, &bob}) s->task.abort();
    ringer.abort();
    q::testing::pump_until([] { return false; }, 0.3);
    for (q::bench::Side* s : {&ann, &bob}) s->drain.abort();
    rt.shutdown();
    return 0;
}
