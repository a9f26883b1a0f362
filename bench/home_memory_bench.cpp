// The home view's memory in the real client: the release client (a process of its own, the
// software renderer, offscreen) signed in against the loopback backend served from this process,
// whose world is seeded with servers of the given sizes, each with that many members beside
// the signed-in account (the loopback backend suggests every other account as a friend). Measured
// once the home view's lists have arrived and a few seconds passed: the client's resident set
// (VmRSS) and its peak (VmHWM). One row per world: a small one (a server of 5 members), the small
// one with a friend whose display name is 10 MB long (at most 20 MB over the small one), one
// server of each size in the rail (500, 5,000, 20,000 and 50,000, or --members=N,M,...), and
// all of them together; each the median of a few fresh clients. Prints each row's memory over
// the small world's.
//   bench_home_memory [--members=N,M,...] [--client=PATH] [--runs=N] [--wrapper="PROGRAM ARGS"]
// (--wrapper runs the client under PROGRAM, a heap profiler say; the figures then are PROGRAM's.)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server_sizes.hpp"
#include "signed_in_client.hpp"

namespace {

namespace fx = quorvane::fixtures;
using quorvane::bench::asked;
using quorvane::bench::option;
using namespace std::chrono_literals;

constexpr std::string_view token = "token-bench-ada";
constexpr auto settle = 5s;

std::string member_id(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "user-%08d", i);
    return id;
}

//! A friend's display name of 10 MB, written into the world (its routes refuse such a name).
constexpr std::size_t long_name_bytes = std::size_t{10} << 20;

//! One server of Ada's per size, the first `size` members of the world in each; members'
//! accounts are made as many as the largest server needs. With `long_name`, Ada has a friend
//! whose display name is 10 MB long.
void seed(fx::BackendData& data, const std::vector<int>& servers, bool long_name) {
    auto& world = data.world;
    if (long_name) {
        world.add_user("u-long", "long", {}, {{"display_name", std::string(long_name_bytes, 'n')}});
        world.befriend("u-ada", "u-long");
    }
    const int accounts = servers.empty() ? 0 : *std::ranges::max_element(servers);
    for (int i = 0; i < accounts; ++i) {
        world.add_user(member_id(i), "member" + std::to_string(i), {},
                       {{"display_name", "Member " + std::to_string(i)}, {"avatar_color", "#4DB884"}});
    }
    auto& store = world.server_store;
    for (std::size_t s = 0; s < servers.size(); ++s) {
        const std::string id = "srv-" + std::to_string(s);
        store.servers.push_back({{"id", id}, {"name", "Server of " + std::to_string(servers[s])}, {"owner_id", "u-ada"},
                                 {"invite_code", "inv-" + std::to_string(s)}, {"created_at", 1700000000000}});
        store.roles.push_back({{"id", "role-" + id}, {"server_id", id}, {"name", "everyone"}, {"color", ""},
                               {"position", 0}, {"permissions", 16}});
        store.channels.push_back({{"id", "ch-" + id}, {"server_id", id}, {"name", "general"},
                                  {"channel_type", "text"}, {"position", 0}});
        store.members.push_back({{"server_id", id}, {"user_id", "u-ada"}, {"role_ids", fx::Json::array()},
                                 {"username", "ada"}, {"display_name", "ada"}});
        for (int i = 0; i < servers[s]; ++i) {
            store.members.push_back({{"server_id", id}, {"user_id", member_id(i)}, {"role_ids", fx::Json::array()},
                                     {"username", "member" + std::to_string(i)},
                                     {"display_name", "Member " + std::to_string(i)}});
        }
    }
}

struct Memory {
    double rss_mb = 0, peak_mb = 0;
};

Memory memory_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    Memory m;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) m.rss_mb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        if (line.starts_with("VmHWM:")) m.peak_mb = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return m;
}

//! One fresh client on a fresh world of these servers; none when it did not reach the home view.
std::optional<Memory> run_client(const std::string& client, const std::string& wrapper, const std::vector<int>& servers,
                                 bool long_name) {
    quorvane::bench::SignedInBackend backend(token);
    backend.with_data([&](fx::BackendData& data) { seed(data, servers, long_name); });

    // The client's home: its data folder holds the saved session, so it starts signed in.
    PrivateHome home;
    auto env_texts = quorvane::bench::signed_in_client_env(home, backend.port(), token);
    if (!env_texts) return std::nullopt;
    auto env = quorvane::bench::env_block(*env_texts);
    // A wrapper (a heap profiler, say) runs the client as its own child: the whole group is ended.
    std::vector<std::string> words;
    for (std::size_t at = 0; at < wrapper.size();) {
        const auto end = std::min(wrapper.find(' ', at), wrapper.size());
        if (end > at) words.push_back(wrapper.substr(at, end - at));
        at = end + 1;
    }
    words.push_back(client);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), env.data());
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) return std::nullopt;

    std::optional<Memory> out;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
        if (backend.home_view_asked() && (!long_name || asked(backend, "/friends"))) {
            std::this_thread::sleep_for(settle);
            out = memory_of(pid);
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    if (!out)
        for (const auto& r : backend.requests()) std::fprintf(stderr, "  asked: %s %s\n", r.method.c_str(), r.target.c_str());
    kill(-pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

std::string client_path(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--client=")) return std::string(arg.substr(9));
    }
    // The benchmarks live beside the client's build: bench/ under the build folder.
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "quorvane").string();
}

int runs_of(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--runs=")) return std::max(1, std::atoi(argv[i] + 7));
    }
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string client = client_path(argc, argv);
    const std::string wrapper = option(argc, argv, "wrapper").value_or("");
    const int runs = runs_of(argc, argv);
    const auto sizes = quorvane::bench::server_sizes(argc, argv);
    struct Row {
        std::string name;
        std::vector<int> servers;
        bool long_name = false;
    };
    std::vector<Row> rows{{"small (5)", {5}}, {"10 MB name", {5}, true}};
    for (const int size : sizes) rows.push_back({std::to_string(size), {5, size}});
    if (sizes.size() > 1) {
        Row all{"all", {5}};
        all.servers.insert(all.servers.end(), sizes.begin(), sizes.end());
        rows.push_back(std::move(all));
    }
    std::printf("the home view of the real client (%s; software renderer; median of %d):\n", client.c_str(), runs);
    std::printf("%-12s %10s %10s %12s %12s\n", "servers", "RSS MB", "peak MB", "over small", "peak over");
    double small_rss = 0, small_peak = 0;
    for (const Row& row : rows) {
        std::vector<Memory> measured;
        for (int run = 0; run < runs; ++run) {
            const auto m = run_client(client, wrapper, row.servers, row.long_name);
            if (!m) {
                std::fprintf(stderr, "home memory: the client did not reach the home view (%s)\n", row.name.c_str());
                return 1;
            }
            measured.push_back(*m);
        }
        std::ranges::sort(measured, {}, &Memory::rss_mb);
        const Memory m = measured[measured.size() / 2];
        if (small_rss == 0) {
            small_rss = m.rss_mb;
            small_peak = m.peak_mb;
        }
        std::printf("%-12s %10.1f %10.1f %12.1f %12.1f", row.name.c_str(), m.rss_mb, m.peak_mb, m.rss_mb - small_rss,
                    m.peak_mb - small_peak);
        // A friend's enormous name may cost the client at most 20 MB more than the small world,
        // at the peak while the replies are read as well as once they are.
        if (row.long_name)
            std::printf("   goal +20 MB: ratio %.2f settled, %.2f at the peak", (m.rss_mb - small_rss) / 20.0,
                        (m.peak_mb - small_peak) / 20.0);
        std::printf("\n");
    }
    return 0;
}
