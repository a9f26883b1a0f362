// How often an idle client wakes: the release client (a process of its own, offscreen, the
// software renderer) signed in against the loopback backend served from this process, resting at
// the welcome pane with nothing to do. Counts its threads' context switches (voluntary and not,
// /proc/PID/task/*/status) over a quiet span once the home view's lists have come, and prints
// the wake-ups a second with their ratio to the goal of 20.
//   bench_idle_wakeups [--client=PATH] [--seconds=N]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "signed_in_client.hpp"

namespace {

using quorvane::bench::option;
using namespace std::chrono_literals;

constexpr std::string_view token = "token-bench-ada";
constexpr double goal_per_second = 20;

//! Every context switch of every thread of the process so far.
long long switches_of(pid_t pid) {
    long long total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                total += std::atoll(line.c_str() + line.find(':') + 1);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string client = option(argc, argv, "client").value_or(
        (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "quorvane").string());
    const int seconds = std::max(1, std::atoi(option(argc, argv, "seconds").value_or("10").c_str()));

    quorvane::bench::SignedInBackend backend(token);

    // The data folder holds the saved session, so the client starts signed in.
    PrivateHome home;
    auto env_texts = quorvane::bench::signed_in_client_env(home, backend.port(), token);
    if (!env_texts) return 1;
    auto env = quorvane::bench::env_block(*env_texts);
    std::string program = client;
    std::vector<char*> args{program.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), env.data()) != 0) return 1;

    bool home_view = false;
    for (const auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
        if (backend.home_view_asked()) {
            home_view = true;
            break;
        }
        std::this_thread::sleep_for(100ms);
    }
    int result = 1;
    if (home_view) {
        std::this_thread::sleep_for(5s);  // the first frames, the tray's set-up, the first refreshes
        const long long before = switches_of(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const long long after = switches_of(pid);
        const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double per_second = static_cast<double>(after - before) / span;
        std::printf("idle at the welcome pane: %.1f wake-ups/s over %.1f s (ratio to the goal of %.0f: %.2f)\n",
                    per_second, span, goal_per_second, per_second / goal_per_second);
        result = 0;
    } else {
        std::fprintf(stderr, "bench_idle_wakeups: the client never reached the home view\n");
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}
