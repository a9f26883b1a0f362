#pragma once
// The two sides of a call for the call benchmarks: the backend's world of the two, each side's
// client and session, started as the call subscription would start it (the callee once the
// call rings at its client), with the events it posts; and the CPU time of this process's threads.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <unistd.h>

#include "loopback_backend.hpp"
#include "media/call/call_session.hpp"
#include "net/client/client.hpp"
#include "platform/audio_output.hpp"
#include "routes_calls.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "state/app_state.hpp"

namespace quorvane::bench {

namespace q = quorvane;

// Ann and Bob with their direct conversation "d1", and the backend's call routes.
inline void add_call_world(q::fixtures::LoopbackBackend& backend) {
    q::fixtures::add_world_routes(backend);
    q::fixtures::add_call_routes(backend);
    backend.with_data([](q::fixtures::BackendData& d) {
        d.world.add_user("u-ann", "ann", "tok-ann");
        d.world.add_user("u-bob", "bob", "tok-bob");
        q::fixtures::World::Conversation c;
        c.id = "d1";
        c.kind = "direct";
        c.members = {"u-ann", "u-bob"};
        d.world.conversations.push_back(c);
    });
}

// The events of one session, as the call subscription would forward them.
struct Side {
    std::shared_ptr<q::platform::AudioHost> input_host;
    std::shared_ptr<q::platform::AudioOutputHost> output_host;
    std::optional<std::string> input_device, output_device;
    q::client::ApiHandle client;
    std::atomic<bool> connected{false};
    std::atomic<bool> failed{false};
    q::runtime::TaskHandle task, drain;
    std::optional<q::runtime::Sender<q::api::CallCommand>> commands;
};

inline q::runtime::Task<void> drain(q::runtime::BoundedReceiver<q::api::CallEvent> rx, Side* side) {
    for (;;) {
        auto next = rx.recv();
        auto e = co_await std::move(next);
        if (!e) co_return;
        if (std::holds_alternative<q::api::call_event::Connected>(*e)) side->connected = true;
        if (const auto* f = std::get_if<q::api::call_event::Failed>(&*e)) {
            std::fprintf(stderr, "call failed: kind %d %s\n", static_cast<int>(f->kind), f->text.c_str());
            side->failed = true;
        }
    }
}

inline void start(q::runtime::Runtime& rt, Side& side, const std::string& token, q::api::CallRole role) {
    auto events = q::runtime::make_bounded_channel<q::api::CallEvent>(16);
    auto commands = q::runtime::make_channel<q::api::CallCommand>();
    side.commands.emplace(std::move(commands.first));
    q::media::CallSession session{token, std::move(role), side.input_device, side.output_device, side.client,
                                  side.input_host, side.output_host,
                                  std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<bool>>(false),
                                  std::make_shared<std::atomic<float>>(0.008f), std::make_shared<q::api::VoiceGains>(),
                                  std::move(commands.second)};
    side.drain = q::runtime::spawn(rt.executor(), drain(std::move(events.second), &side));
    side.task = q::runtime::spawn(rt.executor(), q::media::run_call_session(std::move(session), std::move(events.first)));
}

// Starts Bob's session as soon as Ann's call rings at his client.
inline q::runtime::Task<void> answer_when_rung(q::runtime::BroadcastReceiver<q::api::RealtimeFrame> rx, q::runtime::Runtime* rt,
                                        Side* bob) {
    for (;;) {
        auto event = co_await rx.recv();
        if (std::holds_alternative<q::runtime::Closed>(event)) co_return;
        const auto* frame = std::get_if<q::api::RealtimeFrame>(&event);
        const auto* s = frame ? std::get_if<q::api::CallSignal>(frame) : nullptr;
        if (s && s->kind == q::api::CallSignalKind::Incoming) {
            start(*rt, *bob, "tok-bob", q::api::call_role::Callee{s->call_id, s->offer_sdp});
            co_return;
        }
    }
}

// The CPU time of every thread of a process (this one unless named) so far, in nanoseconds, with
// its name, and how often it was switched to (voluntary and involuntary switches: its wake-ups),
// of which how often involuntarily (preempted while it could run: what other load adds).
struct ThreadCpu {
    std::string name;
    std::int64_t ns = 0;
    std::int64_t switches = 0;
    std::int64_t preempted = 0;
};

inline void count_switches(const std::filesystem::path& task, ThreadCpu& t) {
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);) {
        const bool voluntary = line.starts_with("voluntary_ctxt_switches:");
        const bool involuntary = line.starts_with("nonvoluntary_ctxt_switches:");
        if (!voluntary && !involuntary) continue;
        const std::int64_t n = std::stoll(line.substr(line.find(':') + 1));
        t.switches += n;
        if (involuntary) t.preempted += n;
    }
}

inline std::map<pid_t, ThreadCpu> thread_cpu(std::optional<pid_t> process = std::nullopt) {
    std::map<pid_t, ThreadCpu> out;
    std::error_code ec;
    const std::filesystem::path tasks =
        std::filesystem::path("/proc") / (process ? std::to_string(*process) : std::string("self")) / "task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, ec)) {
        ThreadCpu t;
        std::ifstream(entry.path() / "schedstat") >> t.ns;
        std::getline(std::ifstream(entry.path() / "comm"), t.name);
        count_switches(entry.path(), t);
        out[pid_t(std::stol(entry.path().filename().string()))] = std::move(t);
    }
    return out;
}

inline std::set<pid_t> thread_ids() {
    std::set<pid_t> ids;
    for (const auto& [id, t] : thread_cpu()) ids.insert(id);
    return ids;
}

}  // namespace quorvane::bench
