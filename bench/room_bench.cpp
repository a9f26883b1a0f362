// A voice channel of four: four voice sessions in this process, each with a ticking microphone of
// its own tone and a ticking speaker, against the loopback backend, every member linked to the
// three others on loopback. Prints the CPU of one member (the process's CPU over 5 s, shared by
// four) as a share of one core, and its ratio to the 10 % goal.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include "loopback_backend.hpp"
#include "media/room/room_voice.hpp"
#include "net/client/client.hpp"
#include "routes_misc.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "state/app_state.hpp"
#include "ticking_audio.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int members = 4;

struct Member {
    std::string user;
    std::shared_ptr<q::bench::TickingHost> host;
    q::client::ApiHandle client;
    std::atomic<bool> connected{false};
    std::atomic<bool> failed{false};
    q::runtime::TaskHandle task, drain;
};

q::runtime::Task<void> drain(q::runtime::BoundedReceiver<q::api::VoiceRoomEvent> rx, Member* m) {
    for (;;) {
        auto next = rx.recv();
        auto e = co_await std::move(next);
        if (!e) co_return;
        if (e->kind == q::api::VoiceRoomEventKind::Connected) m->connected = true;
        if (e->kind == q::api::VoiceRoomEventKind::Error || e->kind == q::api::VoiceRoomEventKind::RoomFull) {
            std::fprintf(stderr, "%s: voice failed: %s\n", m->user.c_str(), e->text.value_or("room full").c_str());
            m->failed = true;
        }
    }
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main() {
    setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates on loopback, no STUN
    q::fixtures::LoopbackBackend backend;
    auto misc = std::make_shared<q::fixtures::MiscBackendState>();
    q::fixtures::add_world_routes(backend);
    q::fixtures::add_misc_routes(backend, misc);
    // The runtime outlives the clients made on it.
    q::runtime::Runtime rt(2);
    std::vector<Member> room(members);
    backend.with_data([&](q::fixtures::BackendData& d) {
        auto& store = d.world.server_store;
        store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "u-m0"}});
        store.channels.push_back({{"id", "v1"}, {"server_id", "s1"}, {"name", "Lounge"}, {"channel_type", "voice"}});
        for (int i = 0; i < members; ++i) {
            const std::string id = "u-m" + std::to_string(i);
            d.world.add_user(id, "m" + std::to_string(i), "tok-m" + std::to_string(i));
            store.members.push_back({{"server_id", "s1"}, {"user_id", id}});
            misc->voice["v1"].push_back({{"user_id", id}, {"display_name", id}, {"joined_at", 1}});
        }
    });

    for (int i = 0; i < members; ++i) {
        Member& m = room[i];
        m.user = "m" + std::to_string(i);
        m.host = std::make_shared<q::bench::TickingHost>(300.0 + 170.0 * i);
        m.client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
        q::client::set_session_token(*m.client, "tok-" + m.user);
        q::client::start_connection_once(m.client);
    }
    for (int i = 0; i < 500 && backend.open_sockets() < members; ++i) std::this_thread::sleep_for(10ms);
    for (Member& m : room) {
        auto events = q::runtime::make_bounded_channel<q::api::VoiceRoomEvent>(16);
        q::media::RoomVoiceSession session{.session_token = "tok-" + m.user,
                                           .own_user_id = "u-" + m.user,
                                           .channel_id = "v1",
                                           .input_device = std::nullopt,
                                           .output_device = std::nullopt,
                                           .client = m.client,
                                           .input_host = m.host,
                                           .output_host = m.host,
                                           .mic_muted = std::make_shared<std::atomic<bool>>(false),
                                           .deafened = std::make_shared<std::atomic<bool>>(false),
                                           .noise_gate = std::make_shared<std::atomic<float>>(0.008f),
                                           .peer_gains = std::make_shared<q::api::VoiceGains>()};
        m.drain = q::runtime::spawn(rt.executor(), drain(std::move(events.second), &m));
        m.task = q::runtime::spawn(rt.executor(), q::media::run_room_voice(std::move(session), std::move(events.first)));
    }

    // Every pair of members has an answered link, and every member has reported a link up.
    const std::size_t pairs = members * (members - 1) / 2;
    auto active_links = [&] {
        std::size_t n = 0;
        backend.with_data([&](q::fixtures::BackendData&) {
            for (const auto& [id, link] : misc->links) n += link["status"] == "active";
        });
        return n;
    };
    const auto t0 = Clock::now();
    auto all_connected = [&] {
        for (const Member& m : room)
            if (!m.connected) return false;
        return active_links() == pairs;
    };
    while (!all_connected() && Clock::now() - t0 < 60s) {
        for (const Member& m : room)
            if (m.failed) return 1;
        std::this_thread::sleep_for(10ms);
    }
    if (!all_connected()) {
        std::printf("the room of %d did not connect: %zu of %zu links answered\n", members, active_links(), pairs);
        return 1;
    }
    std::printf("room of %d connected in %.0f ms\n", members,
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

    // Settle (the ICE checks and the first polls), then measure.
    std::this_thread::sleep_for(2s);
    const double c0 = process_cpu_seconds();
    const auto w0 = Clock::now();
    std::this_thread::sleep_for(5s);
    const double cpu = process_cpu_seconds() - c0;
    const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    const double whole = cpu / wall;
    const double share = whole / members;
    std::printf("CPU of the room of %d: %.2f %% of one core in all; one member %.2f %% of one core, "
                "ratio to the 10 %% goal %.2f\n",
                members, whole * 100.0, share * 100.0, share * 100.0 / 10.0);

    // The sessions close their connections before the runtime stops: a connection still open
    // would post its reports to a runtime that is gone.
    for (Member& m : room) m.task.abort();
    const auto a0 = Clock::now();
    auto all_ended = [&] {
        for (const Member& m : room)
            if (!m.task.is_finished()) return false;
        return true;
    };
    while (!all_ended() && Clock::now() - a0 < 10s) std::this_thread::sleep_for(10ms);
    for (Member& m : room) m.drain.abort();
    rt.shutdown();
    return 0;
}
