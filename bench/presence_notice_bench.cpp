// What a presence notice costs a client in a large world. The loopback backend runs in this
// process; the client (the real loop on its runtime, headless) runs in a process of its own, this
// program started again as "--client=URL", so that what is counted is the client's alone: Ann
// signed in, the server of 50,000 members (or --members=N) open, its member column's first rows
// in view and twenty of its members her friends. Then 100 notices, each naming another member
// whose status changed (every fifth a friend, who goes between offline and invisible: to Ann both
// read offline, so no live link starts, whose own traffic is no notice's; the others between
// online and offline, in and out of view), told as the backend tells everyone, one after the other
// with time between them for whatever each wakes.
// Measured per notice: the requests the client made, the bytes it read (the backend's replies,
// heads included) and the client process's CPU, each less the same time idle before the notices,
// with the paths asked most while they came and each kind of notice's own requests (a friend or
// not, whose row is in view or not); and the client's resident peak once signed in, and
// once the server's members came; and what the client read idle with the server open, before the
// notices. Goals: at most 1 request, 64 KB and 5 ms of CPU a notice; a resident peak at sign-in of
// at most 100 MB; idle, at most 100 KB read a minute.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loop_harness.hpp"
#include "member_world.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_servers.hpp"
#include "routes_social.hpp"
#include "server_sizes.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;
namespace msg = quorvane::msg;
using quorvane::testing::LoopHarness;
using namespace std::chrono_literals;

namespace {

constexpr int notices = 100;
constexpr int friends = 20;
constexpr int rows_in_view = 60;
// Longer than a burst's longest coalescing (1 s): each notice's fetches are its own.
constexpr auto between_notices = 1200ms;

// --- The client's side: its own process.

//! This process's resident peak so far, in MB.
double own_peak_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

//! Signs Ann in against `url`, opens the big server with its first rows in view, and says so on
//! standard output ("SIGNED_IN peak", then "READY peak"); then runs until its input closes.
int client_side(const std::string& url, int members) {
    LoopHarness::Options o;
    o.api_url = url;
    LoopHarness h(o);
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return 1;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    if (!h.wait_for([](const q::AppState& s) {
            return !s.servers.servers.empty() && s.friends.friends.size() == friends && !s.friends.suggestions.empty();
        }, 60s))
        return 1;
    std::this_thread::sleep_for(2s);  // the rest of the home view's lists
    std::printf("SIGNED_IN %.1f\n", own_peak_mb());
    std::fflush(stdout);
    h.post(q::ServersMsg{msg::SelectServer{q::bench::big_server}});
    const auto all = static_cast<std::size_t>(members) + 1;
    if (!h.wait_for([&](const q::AppState& s) { return s.servers.members.size() == all; }, 120s)) return 1;
    const auto shown = h.read([](const q::AppState& s) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < std::min<std::size_t>(s.servers.members.size(), rows_in_view); ++i)
            ids.push_back(s.servers.members[i].user_id);
        return ids;
    });
    h.post(q::ServersMsg{msg::MembersInView{shown}});
    if (!h.wait_for([](const q::AppState& s) { return s.servers.presence_asked.empty(); }, 60s)) return 1;
    std::this_thread::sleep_for(3s);  // the sign-in's own notices and fetches die down
    std::printf("IN_VIEW");
    for (const auto& id : shown) std::printf(" %s", id.c_str());
    std::printf("\n");
    std::printf("READY %.1f\n", own_peak_mb());
    std::fflush(stdout);
    char ignored[64];
    while (read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
    return 0;
}

// --- The backend's side: this process.

//! The CPU the process `pid` has spent so far (all its threads, ended ones included), in ms.
double cpu_ms_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14 || n == 15) ticks += std::strtod(field.c_str(), nullptr);
        if (n == 15) break;
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

//! The paths of the requests after the first `from`, most asked first; ids of members as "{}".
std::vector<std::pair<int, std::string>> paths_after(fx::LoopbackBackend& b, std::size_t from) {
    std::map<std::string, int> counts;
    const auto all = b.requests();
    for (std::size_t i = from; i < all.size(); ++i) {
        std::string path = all[i].method + " " + all[i].target;
        if (const auto at = path.find("user-"); at != std::string::npos) path = path.substr(0, at) + "{}";
        ++counts[path];
    }
    std::vector<std::pair<int, std::string>> out;
    for (auto& [path, n] : counts) out.emplace_back(n, path);
    std::ranges::sort(out, std::greater<>());
    return out;
}

//! The requests of a span by what asked them: the notice's own user looked up, the friends list,
//! others looked up, the rest.
struct Asked {
    double own = 0, friends_list = 0, others = 0, rest = 0;
};

Asked asked_between(fx::LoopbackBackend& b, std::size_t from, std::size_t to, const std::string& user) {
    Asked out;
    const auto all = b.requests();
    for (std::size_t i = from; i < std::min(to, all.size()); ++i) {
        const auto& r = all[i];
        const std::string_view target = r.target;
        if (r.method == "GET" && target == "/presence/" + user) ++out.own;
        else if (r.method == "GET" && target.starts_with("/presence/")) ++out.others;
        else if (r.method == "GET" && target == "/friends") ++out.friends_list;
        else ++out.rest;
    }
    return out;
}

struct Spent {
    std::size_t requests = 0;
    std::uint64_t bytes = 0;
    double cpu = 0;
};

//! What the client spends over `span`, while `act` runs at its start.
template <class Act>
Spent spend(fx::LoopbackBackend& b, pid_t client, std::chrono::milliseconds span, Act act) {
    const std::size_t requests = b.requests().size();
    const std::uint64_t bytes = b.bytes_answered();
    const double cpu = cpu_ms_of(client);
    const auto until = std::chrono::steady_clock::now() + span;
    act();
    std::this_thread::sleep_until(until);
    return {b.requests().size() - requests, b.bytes_answered() - bytes, cpu_ms_of(client) - cpu};
}

//! The client process, its input and its output.
struct Client {
    pid_t pid = 0;
    int input = -1;
    FILE* output = nullptr;

    //! The words after `word` of the next line that starts with it; none when the client ended first.
    std::optional<std::vector<std::string>> told(std::string_view word) const {
        std::string line;
        for (int c; (c = std::fgetc(output)) != EOF;) {
            if (c != '\n') {
                line.push_back(static_cast<char>(c));
                continue;
            }
            std::istringstream words(line);
            std::string first;
            words >> first;
            line.clear();
            if (first != word) continue;
            std::vector<std::string> out;
            for (std::string w; words >> w;) out.push_back(std::move(w));
            return out;
        }
        return std::nullopt;
    }
    //! The figure of the next line that starts with `word`; none when the client ended first.
    std::optional<double> said(std::string_view word) const {
        const auto words = told(word);
        if (!words || words->empty()) return std::nullopt;
        return std::strtod(words->front().c_str(), nullptr);
    }
    ~Client() {
        if (input >= 0) close(input);
        if (output != nullptr) std::fclose(output);
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

bool start_client(Client& c, const std::string& url, int members) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0) return false;
    if (pipe2(from_child, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::string client_arg = "--client=" + url;
    std::string members_arg = "--members=" + std::to_string(members);
    char* argv[] = {self.data(), client_arg.data(), members_arg.data(), nullptr};
    const int spawned = posix_spawn(&c.pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    c.input = to_child[1];
    c.output = fdopen(from_child[0], "r");
    if (spawned != 0) c.pid = 0;
    return spawned == 0 && c.output != nullptr;
}

std::optional<int> run(int members) {
    // Writes are told as the backend tells them: the client's heartbeats, of an unchanged
    // status, tell nothing.
    fx::LoopbackBackend::Options announced;
    announced.announce_writes = true;
    fx::LoopbackBackend backend(announced);
    fx::add_misc_routes(backend);
    fx::add_social_routes(backend);
    fx::add_conv_routes(backend);
    fx::add_servers_routes(backend);
    backend.with_data([members](fx::BackendData& d) {
        q::bench::seed_member_world(d, members);
        for (int i = 0; i < friends; ++i) {
            const std::string id = q::bench::member_id(i * 5);
            d.world.befriend("u-ann", id);
            d.presence[id]["status"] = "offline";
        }
    });
    Client client;
    if (!start_client(client, backend.base_url(), members)) return std::nullopt;
    const auto signed_in_peak = client.said("SIGNED_IN");
    const auto in_view = signed_in_peak ? client.told("IN_VIEW") : std::nullopt;
    const auto opened_peak = in_view ? client.said("READY") : std::nullopt;
    if (!opened_peak) return std::nullopt;

    // As long idle as told, so that both hold the same periodic refreshes of the lists and the
    // rows in view.
    const std::size_t first_idle = backend.requests().size();
    const Spent idle = spend(backend, client.pid, between_notices * notices, [] {});
    const std::size_t first_told = backend.requests().size();
    const Asked idle_asked = asked_between(backend, first_idle, first_told, "");
    // The notices by kind: a friend or not, whose row is in view or not.
    constexpr std::array<const char*, 4> kinds = {"friend in view", "friend out of view", "member in view",
                                                  "member out of view"};
    std::array<int, kinds.size()> of_kind{};
    std::array<Asked, kinds.size()> asked_of_kind{};
    Spent told;
    for (int n = 0; n < notices; ++n) {
        // Every fifth a friend; the others spread over the server.
        const bool a_friend = n % 5 == 0;
        const int member = a_friend ? (n / 5 % friends) * 5 : (n * 997 + 1) % members;
        const std::string id = q::bench::member_id(member);
        const bool seen = std::ranges::find(*in_view, id) != in_view->end();
        const std::size_t kind = (a_friend ? 0 : 2) + (seen ? 0 : 1);
        const std::size_t first_asked = backend.requests().size();
        const Spent one = spend(backend, client.pid, between_notices, [&] {
            backend.with_data([&](fx::BackendData& d) {
                auto& p = d.presence[id];
                const std::string was = p.value("status", "");
                p["status"] = a_friend ? (was == "offline" ? "invisible" : "offline") : (was == "online" ? "offline" : "online");
                p["last_seen_at"] = static_cast<double>(q::util::now_millis());
            });
            backend.push_socket_text(fx::Json{{"type", "presence"}, {"payload", {{"user_id", id}}}}.dump());
        });
        const Asked asked = asked_between(backend, first_asked, backend.requests().size(), id);
        ++of_kind[kind];
        auto& sum = asked_of_kind[kind];
        sum.own += asked.own;
        sum.friends_list += asked.friends_list;
        sum.others += asked.others;
        sum.rest += asked.rest;
        told.requests += one.requests;
        told.bytes += one.bytes;
        told.cpu += one.cpu;
    }
    const double per = 1.0 / notices;
    const double idle_cpu = idle.cpu * per;  // over one notice's time
    const double requests = static_cast<double>(told.requests) * per - static_cast<double>(idle.requests) * per;
    const double kb = (static_cast<double>(told.bytes) - static_cast<double>(idle.bytes)) * per / 1024;
    const double cpu = told.cpu * per - idle_cpu;
    std::printf("%d members, %d notices, the client's process alone: per notice %.2f requests (goal 1: ratio %.2f), "
                "%.1f KB read (goal 64: ratio %.2f), %.2f ms CPU (goal 5: ratio %.2f; idle %.2f ms over the same "
                "time, taken off)\n",
                members, notices, requests, requests, kb, kb / 64, cpu, cpu / 5, idle_cpu);
    const double idle_minutes = std::chrono::duration<double>(between_notices * notices).count() / 60;
    const double idle_kb_a_minute = static_cast<double>(idle.bytes) / 1024 / idle_minutes;
    std::printf("idle with the server open: %.1f KB read a minute (goal 100: ratio %.2f), %.2f requests a minute\n",
                idle_kb_a_minute, idle_kb_a_minute / 100, static_cast<double>(idle.requests) / idle_minutes);
    std::printf("resident peak: %.1f MB signed in (goal 100: ratio %.2f), %.1f MB with the server's members\n",
                *signed_in_peak, *signed_in_peak / 100, *opened_peak);
    // Each kind's own requests a notice; what the periods ask falls into any notice's time, so the
    // rest is told over all of them, less the same time idle.
    std::printf("by kind of notice, requests a notice:");
    Asked all_asked;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const Asked& a = asked_of_kind[k];
        all_asked.own += a.own;
        all_asked.friends_list += a.friends_list;
        all_asked.others += a.others;
        all_asked.rest += a.rest;
        if (of_kind[k] == 0) continue;
        const double n = of_kind[k];
        std::printf(" %s (%d): its user looked up %.2f, GET /friends %.2f;", kinds[k], of_kind[k], a.own / n,
                    a.friends_list / n);
    }
    std::printf(" the rest of all, less idle: others looked up %+.2f, GET /friends %+.2f, other paths %+.2f\n",
                (all_asked.others - idle_asked.others) / notices, -idle_asked.friends_list / notices,
                (all_asked.rest - idle_asked.rest) / notices);
    std::printf("asked most while told:");
    const auto asked = paths_after(backend, first_told);
    for (std::size_t i = 0; i < std::min<std::size_t>(asked.size(), 6); ++i)
        std::printf(" %s %d;", asked[i].second.c_str(), asked[i].first);
    std::printf("\n");
    return requests <= 1 && kb <= 64 && cpu <= 5 && *signed_in_peak <= 100 && idle_kb_a_minute <= 100 ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A live link that starts all the same goes to a port where nothing listens, never to the world.
    setenv("TESSALOY_RELAY", "ws://127.0.0.1:9", 1);
    std::vector<int> sizes = q::bench::server_sizes(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--client=")) return client_side(std::string(arg.substr(9)), sizes.front());
    }
    if (sizes == std::vector<int>{500, 5'000, 20'000, 50'000}) sizes = {50'000};
    int status = 0;
    for (int size : sizes) {
        const auto ran = run(size);
        if (!ran) {
            std::fprintf(stderr, "bench_presence_notice: the world of %d members did not open\n", size);
            return 1;
        }
        status = std::max(status, *ran);
    }
    return status;
}
