// One-to-one calls: the set-up on loopback (the caller's session starts → both sides connected),
// the client's own delay from a microphone block to the speaker sample that plays it (the audio
// chain and the receiving jitter buffer, no network), and the CPU of one call as a share of one
// core. Both sessions run in this process against the loopback backend, on devices that tick in
// real time (10 ms blocks at 48 kHz) instead of a sound server. Prints each figure's ratio to its
// goal: set-up 300 ms, own delay 60 ms, CPU 5 %. The CPU counts the clients' own threads (the
// runtime, GStreamer's and libnice's) and the time the device callbacks take, not the loopback
// backend's thread nor the benchmark's tone and sleeps.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "loopback_backend.hpp"
#include "call_sides.hpp"
#include "ticking_audio.hpp"
#include "media/audio/adpcm.hpp"
#include "media/audio/mic_processor.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "media/audio/speaker_output.hpp"
#include "media/call/call_media_tasks.hpp"
#include "media/call/call_session.hpp"
#include "net/client/client.hpp"
#include "routes_calls.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "state/app_state.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using q::bench::DeviceThreads;
using q::bench::TickingHost;
using q::bench::block_frames;
using q::bench::device_rate;
using q::bench::thread_cpu_ns;
using q::bench::Side;
using q::bench::answer_when_rung;
using q::bench::start;
using q::bench::thread_cpu;
using q::bench::thread_ids;


// The audio chain in lock step, 10 ms at a time: microphone processing and coding, RTP framing,
// decoding into the speaker buffer at the call's smallest depth, the speaker output. Gives the
// time from a tone's first input sample to the first output sample that carries it.
double chain_delay_ms() {
    auto packets = q::runtime::make_channel<std::vector<std::uint8_t>>();
    auto mute = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<std::atomic<float>>(0.008f);
    q::media::MicProcessor mic(1, device_rate, mute, gate, packets.first);
    auto buffer = std::make_shared<q::media::SpeakerBuffer>();
    q::media::SpeakerOutput speaker(buffer, mute, 1, device_rate);
    q::media::RtpSendState rtp;
    const std::size_t onset = 50 * block_frames;
    std::vector<float> block(block_frames);
    for (std::size_t b = 0; b < 200; ++b) {
        for (std::size_t i = 0; i < block_frames; ++i) {
            const std::size_t n = b * block_frames + i;
            block[i] = n < onset ? 0.0f : 0.5f * float(std::sin(2 * M_PI * 1000.0 * double(n - onset) / device_rate));
        }
        mic.process(block);
        while (auto p = packets.second.try_recv()) {
            const auto packet = q::media::next_rtp_packet(rtp, *p);
            const auto payload = q::media::rtp_payload(packet);
            if (auto samples = q::media::adpcm_decode(*payload))
                q::media::speaker_append(*buffer, q::media::call_peer, *samples, q::media::call_buffer_target(0, 0, q::media::speaker_device_read(*buffer)));
        }
        for (std::size_t i = 0; i < block_frames; ++i) {
            const std::size_t n = b * block_frames + i;
            if (std::fabs(speaker.next_sample()) > 0.05f && n >= onset) return double(n - onset) * 1000.0 / device_rate;
        }
    }
    return -1;
}

}  // namespace

int main() {
    setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates on loopback, no STUN

    // Own delay.
    const double chain = chain_delay_ms();
    const double jitter_buffer = double(q::webrtc::PeerConfig{}.latency.count());
    const double own = chain + jitter_buffer;
    std::printf("own delay: chain %.1f ms + receive jitter buffer %.0f ms = %.1f ms, ratio to the 60 ms goal %.2f\n", chain,
                jitter_buffer, own, own / 60.0);

    // Set-up, five times.
    std::vector<double> setups;
    double cpu_share = -1, process_share = -1, backend_share = -1, leftover_share = -1;
    std::map<std::string, double> by_thread;  // the clients' threads by name, ms per second
    for (int round = 0; round < 5; ++round) {
        // The backend's own threads are the ones its constructor starts.
        const std::set<pid_t> before_backend = thread_ids();
        q::fixtures::LoopbackBackend backend;
        std::set<pid_t> backend_threads;
        for (pid_t id : thread_ids())
            if (!before_backend.contains(id)) backend_threads.insert(id);
        q::bench::add_call_world(backend);
        q::runtime::Runtime rt(2);
        Side ann, bob;
        auto devices = std::make_shared<DeviceThreads>();
        for (auto [side, tone] : {std::pair{&ann, 440.0}, std::pair{&bob, 660.0}}) {
            auto host = std::make_shared<TickingHost>(tone, devices);
            side->input_host = host;
            side->output_host = host;
        }
        for (auto [side, token] : {std::pair{&ann, "tok-ann"}, std::pair{&bob, "tok-bob"}}) {
            side->client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
            q::client::set_session_token(*side->client, token);
            q::client::start_connection_once(side->client);
        }
        for (int i = 0; i < 500 && backend.open_sockets() < 2; ++i) std::this_thread::sleep_for(10ms);
        auto ringer = q::runtime::spawn(rt.executor(), answer_when_rung(bob.client->realtime_events.subscribe(), &rt, &bob));

        // The ICE and signalling threads of earlier rounds' pipelines that are still running
        // belong to calls that are over: counted apart.
        std::set<pid_t> earlier_calls;
        for (const auto& [id, t] : thread_cpu())
            if (t.name.starts_with("webrtcbin")) earlier_calls.insert(id);
        const auto t0 = Clock::now();
        start(rt, ann, "tok-ann", q::api::call_role::Caller{"d1", "u-bob"});
        while (!(ann.connected && bob.connected) && !ann.failed && !bob.failed && Clock::now() - t0 < 20s)
            std::this_thread::sleep_for(1ms);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!(ann.connected && bob.connected)) {
            std::printf("set-up round %d did not connect\n", round);
            return 1;
        }
        setups.push_back(ms);

        if (round == 4) {
            // The CPU of both clients' calls over 5 s, halved: one call's share of one core.
            std::this_thread::sleep_for(1s);
            const auto c0 = thread_cpu();
            const std::int64_t d0 = devices->callback_ns;
            const auto w0 = Clock::now();
            std::this_thread::sleep_for(5s);
            const auto c1 = thread_cpu();
            const std::int64_t d1 = devices->callback_ns;
            const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - w0).count();
            std::set<pid_t> device_threads;
            {
                std::lock_guard lock(devices->mutex);
                device_threads = devices->ids;
            }
            double clients = double(d1 - d0), process = 0, served = 0, leftover = 0;
            by_thread["device callbacks"] = double(d1 - d0) / wall_ns * 1e3;
            for (const auto& [id, t] : c1) {
                const auto was = c0.find(id);
                const double used = double(t.ns - (was == c0.end() ? 0 : was->second.ns));
                process += used;
                if (backend_threads.contains(id)) served += used;
                if (earlier_calls.contains(id)) leftover += used;
                if (id == getpid() || backend_threads.contains(id) || device_threads.contains(id) ||
                    earlier_calls.contains(id))
                    continue;
                clients += used;
                by_thread[t.name] += used / wall_ns * 1e3;
            }
            cpu_share = clients / wall_ns / 2.0;
            process_share = process / wall_ns / 2.0;
            backend_share = served / wall_ns;
            leftover_share = leftover / wall_ns;
        }
        for (Side* s : {&ann, &bob}) s->task.abort();
        ringer.abort();
        std::this_thread::sleep_for(200ms);
        for (Side* s : {&ann, &bob}) s->drain.abort();
        rt.shutdown();
    }
    std::sort(setups.begin(), setups.end());
    std::printf("set-up (caller's session start to both connected), 5 rounds: min %.0f ms, median %.0f ms, max %.0f ms, "
                "ratio of the median to the 300 ms goal %.2f\n",
                setups.front(), setups[2], setups.back(), setups[2] / 300.0);
    std::printf("CPU of one call (the clients' threads and device callbacks, halved): %.2f %% of one core, ratio to the "
                "5 %% goal %.2f\n",
                cpu_share * 100.0, cpu_share * 100.0 / 5.0);
    std::printf("  the whole process halved: %.2f %%; the loopback backend's thread: %.2f %%; threads of the 8 earlier "
                "calls' pipelines still running: %.2f %% of one core\n",
                process_share * 100.0, backend_share * 100.0, leftover_share * 100.0);
    std::printf("  both clients by thread name, ms of CPU per second:");
    for (const auto& [name, ms] : by_thread)
        if (ms >= 0.05) std::printf(" %s %.2f;", name.c_str(), ms);
    std::printf("\n");
    return 0;
}
