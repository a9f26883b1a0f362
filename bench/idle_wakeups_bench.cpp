// How often an idle client wakes: the release client (a process of its own, the software
// renderer) signed in against the loopback backend served from this process, with nothing to do.
// Counts its threads' context switches (voluntary and not, /proc/PID/task/*/status) over a quiet
// span once the home view's lists have come, and prints the wake-ups a second with their ratio to
// the goal: resting at the welcome pane (offscreen, goal 20), and, on a private X server, resting in
// a text channel of a server that the pointer opened (goal 20) and with its window closed into the
// tray (goal 10): an X notification area's, and a StatusNotifier watcher's on a private session bus.
// Then three clients of one world side by side, each idle in one of those places while the
// backend tells them one another's changes (goal 20 each). The live links between friends meet
// through a relay the benchmark serves, as a world's clients meet through its relay.
//   bench_idle_wakeups [--client=PATH] [--seconds=N] [--threads=yes] [--only=welcome|channel|tray|together]
//     --threads=yes: each thread's figure too, and the requests each client made meanwhile.
//     --only: that place alone.
#include <fcntl.h>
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
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "signed_in_client.hpp"
#ifdef QUORVANE_BENCH_X_DESKTOP
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>

#include <cstring>
#include <memory>

#include "status_notifier_host.hpp"
#include "x_desktop.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using quorvane::bench::option;
using quorvane::bench::SignedInBackend;
using namespace std::chrono_literals;

constexpr std::string_view token = "token-bench-ada";
constexpr double welcome_goal = 20;
constexpr double channel_goal = 20;
constexpr double tray_goal = 10;
constexpr double side_by_side_goal = 20;  // each of three clients of one world

//! Every context switch of one thread of the process so far, by its name and id.
struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};
std::map<std::string, ThreadSwitches> switches_by_thread(pid_t pid) {
    std::map<std::string, ThreadSwitches> threads;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        ThreadSwitches& t = threads[task.path().filename().string()];
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("Name:")) t.name = line.substr(line.find_first_not_of(" \t", 5));
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                t.switches += std::atoll(line.c_str() + line.find(':') + 1);
        }
    }
    return threads;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
    for (const auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

//! The world the clients live in: the backend and the relay their live links meet through.
struct World {
    SignedInBackend& backend;
    std::string relay_url;
};

//! The client, started signed in from a private home of its own with its standard error kept in
//! a file there; ended when it goes.
class Client {
public:
    Client(const std::string& program, const World& world, const std::function<void(std::vector<std::string>&)>& adjust,
           std::string_view session = token) {
        auto texts = quorvane::bench::signed_in_client_env(home_, world.backend.port(), session);
        if (!texts) return;
        texts->push_back("TESSALOY_RELAY=" + world.relay_url);
        adjust(*texts);
        auto env = quorvane::bench::env_block(*texts);
        err_ = home_.path() / "stderr.txt";
        std::string name = program;
        std::vector<char*> args{name.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, name.c_str(), &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Client() {
        if (!running()) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    pid_t pid() const { return pid_; }
    //! Not yet ended (once ended, it is reaped and never asked or signalled again).
    bool running() const {
        if (pid_ > 0 && !ended_ && waitpid(pid_, nullptr, WNOHANG) != 0) ended_ = true;
        return pid_ > 0 && !ended_;
    }
    bool said(std::string_view text) const { return read_text(err_).find(text) != std::string::npos; }

private:
    PrivateHome home_;
    fs::path err_;
    pid_t pid_ = -1;
    mutable bool ended_ = false;
};

//! The process's wake-ups a second over `seconds`, after `settle` for the first frames, the
//! tray's set-up and the first refreshes; with `by_thread`, each thread's that woke and the
//! requests the client made meanwhile.
double wakeups_per_second(pid_t pid, SignedInBackend& backend, int seconds, bool by_thread,
                          std::chrono::seconds settle = 5s) {
    std::this_thread::sleep_for(settle);
    backend.clear_requests();
    const auto before = switches_by_thread(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = switches_by_thread(pid);
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long long total = 0;
    for (const auto& [id, t] : after) {
        const auto was = before.find(id);
        const long long woke = t.switches - (was == before.end() ? 0 : was->second.switches);
        total += woke;
        if (by_thread && woke > 0)
            std::printf("    thread %s (%s): %.1f a second\n", id.c_str(), t.name.c_str(), static_cast<double>(woke) / span);
    }
    if (by_thread) {
        std::map<std::string, int> asked;
        for (const auto& r : backend.requests()) ++asked[r.method + " " + r.target];
        for (const auto& [what, times] : asked) std::printf("    asked %s: %d times\n", what.c_str(), times);
    }
    return static_cast<double>(total) / span;
}

//! The wake-ups a second of each of `clients` (a name and a process, with the session token its
//! requests carry) over the same `seconds`, after `settle`; with `by_thread`, each one's threads
//! that woke and the requests it made meanwhile.
struct Measured {
    std::string_view name;
    pid_t pid;
    std::string_view token;
};
std::vector<double> wakeups_side_by_side(const std::vector<Measured>& clients, SignedInBackend& backend, int seconds,
                                         bool by_thread, std::chrono::seconds settle) {
    std::this_thread::sleep_for(settle);
    backend.clear_requests();
    std::vector<std::map<std::string, ThreadSwitches>> before;
    for (const Measured& c : clients) before.push_back(switches_by_thread(c.pid));
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> out;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        long long total = 0;
        if (by_thread) std::printf("  %.*s:\n", static_cast<int>(clients[i].name.size()), clients[i].name.data());
        for (const auto& [id, t] : switches_by_thread(clients[i].pid)) {
            const auto was = before[i].find(id);
            const long long woke = t.switches - (was == before[i].end() ? 0 : was->second.switches);
            total += woke;
            if (by_thread && woke > 0)
                std::printf("    thread %s (%s): %.1f a second\n", id.c_str(), t.name.c_str(), static_cast<double>(woke) / span);
        }
        out.push_back(static_cast<double>(total) / span);
        if (!by_thread) continue;
        std::map<std::string, int> asked;
        const std::string bearer = "Bearer " + std::string(clients[i].token);
        for (const auto& r : backend.requests())
            if (r.header("authorization") == bearer) ++asked[r.method + " " + r.target];
        for (const auto& [what, times] : asked) std::printf("    asked %s: %d times\n", what.c_str(), times);
    }
    return out;
}

void print_figure(const char* where, double per_second, int seconds, double goal) {
    std::printf("%s: %.1f wake-ups/s over %d s (ratio to the goal of %.0f: %.2f)\n", where, per_second, seconds, goal,
                per_second / goal);
}

//! Resting at the welcome pane, offscreen: its figure, or none when it never got there.
std::optional<double> at_the_welcome_pane(const std::string& program, const World& world, int seconds, bool by_thread) {
    SignedInBackend& backend = world.backend;
    backend.clear_requests();
    Client client(program, world, [](std::vector<std::string>&) {});
    if (!wait_for([&] { return backend.home_view_asked(); }, 60s)) {
        std::fprintf(stderr, "bench_idle_wakeups: the client never reached the home view\n");
        return std::nullopt;
    }
    return wakeups_per_second(client.pid(), backend, seconds, by_thread);
}

#ifdef QUORVANE_BENCH_X_DESKTOP
//! Sets `name` in an environment's texts, or takes it out when `value` is none.
void set_env(std::vector<std::string>& texts, std::string_view name, std::optional<std::string> value) {
    std::erase_if(texts, [&](const std::string& e) { return e.starts_with(name) && e.size() > name.size() && e[name.size()] == '='; });
    if (value) texts.push_back(std::string(name) + "=" + *value);
}

//! What the benchmark sees of the private X server: the client's top-level window and its state.
class XLook {
public:
    explicit XLook(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~XLook() { xcb_disconnect(c_); }
    XLook(const XLook&) = delete;
    XLook& operator=(const XLook&) = delete;

    //! A shown window of process `pid` straight on the root: its main window (no window manager
    //! frames it).
    std::optional<xcb_window_t> shown_window_of(pid_t pid) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root), nullptr),
            &std::free);
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (owner(children[i]) == static_cast<std::uint32_t>(pid) && viewable(children[i])) return children[i];
        return std::nullopt;
    }
    bool viewable(xcb_window_t w) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr), &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    //! What a window manager sends when the user closes the window.
    void send_delete(xcb_window_t w) { quorvane::testing::send_delete(c_, w); }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    std::uint32_t owner(xcb_window_t w) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    }
    xcb_connection_t* c_;
};

//! A session bus of the benchmark's own (dbus-daemon with the desktop tests' configuration, which
//! starts no service of the machine's); ended with it.
class PrivateBus {
public:
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // It says on standard error that it may not raise its file limit: nothing the figure needs.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = "dbus-daemon", config = "--config-file=" QUORVANE_PRIVATE_BUS_CONFIG, nofork = "--nofork",
                    print = "--print-address=1";
        std::vector<char*> args{program.data(), config.data(), nofork.data(), print.data(), nullptr};
        if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char c = 0;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
        close(out[0]);
    }
    ~PrivateBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    //! The bus's address; empty when it did not start.
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

//! The desktop's tray the client's icon goes into.
enum class TrayRoad { NotificationArea, StatusNotifier };

//! On a private X server whose tray holds the client's icon (an X notification area, or a
//! StatusNotifier watcher with a host on a private session bus), with the window closed into the
//! tray: its figure, or none when it never got there.
std::optional<double> hidden_in_the_tray(const std::string& program, const World& world, int seconds, bool by_thread,
                                         TrayRoad road) {
    SignedInBackend& backend = world.backend;
    quorvane::testing::XServer x;
    if (!x.started()) {
        std::fprintf(stderr, "bench_idle_wakeups: no X server could be started (Xvfb)\n");
        return std::nullopt;
    }
    std::optional<quorvane::testing::TrayHost> area;
    std::optional<PrivateBus> bus;
    std::optional<QDBusConnection> panel;
    QThread watcher_thread;
    quorvane::testing::Watcher watcher;
    const auto done = [&] {
        if (panel) {
            panel->unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
        }
        watcher_thread.quit();
        watcher_thread.wait();
    };
    if (road == TrayRoad::NotificationArea) {
        area.emplace(x.display());
        if (!area->holding()) {
            std::fprintf(stderr, "bench_idle_wakeups: the notification area could not be taken\n");
            return std::nullopt;
        }
    } else {
        bus.emplace();
        if (bus->address().empty()) {
            std::fprintf(stderr, "bench_idle_wakeups: no session bus could be started (dbus-daemon)\n");
            return std::nullopt;
        }
        // The watcher answers from a thread of its own: Qt's tray asks it with blocking calls.
        panel = QDBusConnection::connectToBus(QString::fromStdString(bus->address()), QStringLiteral("panel"));
        const bool serving = panel->isConnected() &&
                             panel->registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                                       QDBusConnection::ExportAllSignals);
        watcher.moveToThread(&watcher_thread);
        watcher_thread.start();
        if (!serving || !panel->registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
            std::fprintf(stderr, "bench_idle_wakeups: the StatusNotifier watcher could not be served\n");
            done();
            return std::nullopt;
        }
    }
    XLook look(x.display());
    backend.clear_requests();
    // Without a session bus the tray takes the X road; with the private one, the watcher's.
    Client client(program, world, [&](std::vector<std::string>& env) {
        set_env(env, "QT_QPA_PLATFORM", "xcb");
        set_env(env, "DISPLAY", x.display());
        set_env(env, "DBUS_SESSION_BUS_ADDRESS", bus ? std::optional(bus->address()) : std::nullopt);
    });
    const auto icon_taken = [&] { return area ? !area->docked().empty() : !watcher.items().isEmpty(); };
    std::optional<xcb_window_t> window;
    const bool up = wait_for(
        [&] {
            if (!window) window = look.shown_window_of(client.pid());
            return window && icon_taken() && client.said("[tray] Ready sent") && backend.home_view_asked();
        },
        60s);
    std::optional<double> figure;
    if (!up) {
        std::fprintf(stderr, "bench_idle_wakeups: the client never showed its window and tray icon at the home view\n");
    } else {
        look.send_delete(*window);
        if (!wait_for([&] { return !look.viewable(*window); }, 10s) || !client.running()) {
            std::fprintf(stderr, "bench_idle_wakeups: closing the window did not hide it into the tray\n");
        } else {
            figure = wakeups_per_second(client.pid(), backend, seconds, by_thread);
            if (look.viewable(*window) || !client.running()) {
                std::fprintf(stderr, "bench_idle_wakeups: the window did not stay in the tray\n");
                figure.reset();
            }
        }
    }
    done();
    return figure;
}

//! Ada's seat in a server of Hal's with a text channel of an afternoon's talk and a few members,
//! added to the benchmark's world.
constexpr std::string_view bench_server = "srv-bench";
constexpr std::string_view bench_channel = "ch-bench";
void add_the_server(SignedInBackend& backend) {
    using quorvane::fixtures::Json;
    backend.with_data([](quorvane::fixtures::BackendData& data) {
        auto& world = data.world;
        world.add_user("u-hal", "hal", "token-bench-hal", Json{{"email", "hal@example.org"}, {"email_verified", true}});
        world.add_user("u-eve", "eve", "token-bench-eve", Json{{"email", "eve@example.org"}, {"email_verified", true}});
        auto& store = world.server_store;
        const std::string server(bench_server), channel(bench_channel);
        store.servers.push_back({{"id", server}, {"name", "Bench Hall"}, {"owner_id", "u-hal"}, {"invite_code", "inv-bench"},
                                 {"created_at", 1700000000000}});
        store.roles.push_back({{"id", "role-" + server}, {"server_id", server}, {"name", "everyone"}, {"color", ""},
                               {"position", 0}, {"permissions", 16}});
        store.channels.push_back({{"id", channel}, {"server_id", server}, {"name", "general"}, {"channel_type", "text"},
                                  {"position", 0}});
        for (const char* user : {"hal", "ada", "eve"})
            store.members.push_back({{"server_id", server}, {"user_id", std::string("u-") + user},
                                     {"role_ids", Json::array()}, {"username", user}, {"display_name", user}});
        // Sixty messages over the last three hours, by turns, so the rows show their times.
        const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
        auto& list = world.messages[channel];
        for (int i = 0; i < 60; ++i) {
            const std::string author = i % 3 == 0 ? "u-ada" : i % 3 == 1 ? "u-hal" : "u-eve";
            quorvane::fixtures::World::StoredMessage m;
            m.record = {{"id", "m-bench-" + std::to_string(i)},
                        {"conversation_id", channel},
                        {"author_id", author},
                        {"author", {{"id", author}, {"display_name", author.substr(2)}}},
                        {"body", "message " + std::to_string(i) + " of the afternoon"},
                        {"kind", "text"},
                        {"encrypted", false},
                        {"created_at", now - (60 - i) * 180000.0},
                        {"deleted", false},
                        {"pinned", false}};
            list.push_back(std::move(m));
        }
    });
}

//! Whether the client has asked for a target that holds `text`.
bool asked_for(const SignedInBackend& backend, std::string_view text) {
    const auto requests = backend.requests();
    return std::ranges::any_of(requests, [&](const quorvane::fixtures::RecordedRequest& r) {
        return r.target.find(text) != std::string::npos;
    });
}

//! xdotool on `display`, run to its end; whether it succeeded.
bool xdotool(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> texts{"DISPLAY=" + display, std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
    auto env = quorvane::bench::env_block(texts);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), env.data()) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

//! Clicks down a column of `window` at `x`, from `top` to `bottom`, until the client asks for what
//! the click opens (`opened`): the benchmark finds a row by what it does, not by its layout.
bool click_down_until(const std::string& display, xcb_window_t window, int x, int top, int bottom,
                      const std::function<bool()>& opened) {
    for (int y = top; y <= bottom; y += 12) {
        if (!xdotool(display, {"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1"}))
            return false;
        if (wait_for(opened, 2s)) return true;
    }
    return false;
}

//! On a private X server (no tray), the server and its text channel opened with the pointer,
//! the pointer then put aside off the window: its figure, or none when it never got there.
std::optional<double> in_a_channel(const std::string& program, const World& world, int seconds, bool by_thread) {
    SignedInBackend& backend = world.backend;
    quorvane::testing::XServer x;
    if (!x.started()) {
        std::fprintf(stderr, "bench_idle_wakeups: no X server could be started (Xvfb)\n");
        return std::nullopt;
    }
    XLook look(x.display());
    backend.clear_requests();
    Client client(program, world, [&](std::vector<std::string>& env) {
        set_env(env, "QT_QPA_PLATFORM", "xcb");
        set_env(env, "DISPLAY", x.display());
        set_env(env, "DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    });
    std::optional<xcb_window_t> window;
    if (!wait_for(
            [&] {
                if (!window) window = look.shown_window_of(client.pid());
                return window && backend.home_view_asked();
            },
            60s)) {
        std::fprintf(stderr, "bench_idle_wakeups: the client never showed its home view\n");
        return std::nullopt;
    }
    std::this_thread::sleep_for(1s);
    // The server's button on the rail, then the channel's row in the column beside it.
    const std::string channel_messages = "/conversations/" + std::string(bench_channel) + "/messages";
    if (!click_down_until(x.display(), *window, 36, 60, 240, [&] { return asked_for(backend, bench_server); }) ||
        !click_down_until(x.display(), *window, 72 + 120, 60, 420, [&] { return asked_for(backend, channel_messages); })) {
        std::fprintf(stderr, "bench_idle_wakeups: the pointer could not open the server's channel\n");
        return std::nullopt;
    }
    xdotool(x.display(), {"mousemove", "1270", "1010"});
    // Idle: the composer, which has the keyboard, stops blinking its cursor 10 s after it moved.
    return wakeups_per_second(client.pid(), backend, seconds, by_thread, 15s);
}

//! Three clients of one world side by side on one private X server, each signed in as another
//! member of the same server, friends of each other, the backend telling them one another's
//! changes: Ada resting at the welcome pane (offscreen), Hal in the server's text channel (opened
//! with the pointer), Eve with her window closed into the X notification area. Their figures, in
//! that order, or none when one never got there.
std::optional<std::vector<double>> side_by_side(const std::string& program, const World& world, int seconds,
                                                bool by_thread) {
    SignedInBackend& backend = world.backend;
    quorvane::testing::XServer x;
    if (!x.started()) {
        std::fprintf(stderr, "bench_idle_wakeups: no X server could be started (Xvfb)\n");
        return std::nullopt;
    }
    quorvane::testing::TrayHost area(x.display());
    if (!area.holding()) {
        std::fprintf(stderr, "bench_idle_wakeups: the notification area could not be taken\n");
        return std::nullopt;
    }
    backend.with_data([](quorvane::fixtures::BackendData& data) {
        data.world.befriend("u-ada", "u-hal");
        data.world.befriend("u-ada", "u-eve");
        data.world.befriend("u-hal", "u-eve");
    });
    XLook look(x.display());
    const auto on_x = [&](std::vector<std::string>& env) {
        set_env(env, "QT_QPA_PLATFORM", "xcb");
        set_env(env, "DISPLAY", x.display());
        set_env(env, "DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    };
    Client ada(program, world, [](std::vector<std::string>&) {});
    Client hal(program, world, on_x, "token-bench-hal");
    Client eve(program, world, on_x, "token-bench-eve");
    std::optional<xcb_window_t> hal_window, eve_window;
    const bool up = wait_for(
        [&] {
            if (!hal_window) hal_window = look.shown_window_of(hal.pid());
            if (!eve_window) eve_window = look.shown_window_of(eve.pid());
            return hal_window && eve_window && area.docked().size() >= 2 && eve.said("[tray] Ready sent") &&
                   backend.open_sockets() >= 3;
        },
        90s);
    if (!up) {
        std::fprintf(stderr, "bench_idle_wakeups: the three clients never all came to their home views\n");
        return std::nullopt;
    }
    std::this_thread::sleep_for(2s);
    look.send_delete(*eve_window);
    if (!wait_for([&] { return !look.viewable(*eve_window); }, 10s) || !eve.running()) {
        std::fprintf(stderr, "bench_idle_wakeups: closing Eve's window did not hide it into the tray\n");
        return std::nullopt;
    }
    backend.clear_requests();
    const std::string channel_messages = "/conversations/" + std::string(bench_channel) + "/messages";
    if (!click_down_until(x.display(), *hal_window, 36, 60, 240, [&] { return asked_for(backend, bench_server); }) ||
        !click_down_until(x.display(), *hal_window, 72 + 120, 60, 420, [&] { return asked_for(backend, channel_messages); })) {
        std::fprintf(stderr, "bench_idle_wakeups: the pointer could not open Hal's channel\n");
        return std::nullopt;
    }
    xdotool(x.display(), {"mousemove", "1270", "1010"});
    auto figures = wakeups_side_by_side(
        {{"Ada", ada.pid(), token}, {"Hal", hal.pid(), "token-bench-hal"}, {"Eve", eve.pid(), "token-bench-eve"}}, backend,
        seconds, by_thread, 15s);
    if (!ada.running() || !hal.running() || !eve.running() || look.viewable(*eve_window)) {
        std::fprintf(stderr, "bench_idle_wakeups: a client ended or left its place while measured\n");
        return std::nullopt;
    }
    return figures;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::string client = option(argc, argv, "client").value_or(
        (fs::canonical("/proc/self/exe").parent_path().parent_path() / "quorvane").string());
    const int seconds = std::max(1, std::atoi(option(argc, argv, "seconds").value_or("10").c_str()));
    const bool by_thread = option(argc, argv, "threads").value_or("no") == "yes";
    const std::string only = option(argc, argv, "only").value_or("");
    const auto measured = [&](std::string_view place) { return only.empty() || only == place; };

    // The backend announces writes as the backend does: an idle client's only write is its
    // presence heartbeat, which tells nothing while the status stays as it was.
    SignedInBackend backend(token);
    // The live links between friends meet through a relay of the world's own, as they would
    // through the backend's relay: nothing leaves the machine.
    quorvane::runtime::Runtime relay_runtime(1);
    tessaloy::test::TestRelay relay(quorvane::runtime::asio::make_strand(relay_runtime.executor()));
    const World world{backend, relay.base_url()};

    int result = 0;
    if (!measured("welcome")) {
    } else if (const auto figure = at_the_welcome_pane(client, world, seconds, by_thread)) {
        print_figure("idle at the welcome pane", *figure, seconds, welcome_goal);
    } else {
        result = 1;
    }
#ifdef QUORVANE_BENCH_X_DESKTOP
    QCoreApplication app(argc, argv);  // the StatusNotifier watcher's bus
    constexpr std::pair<TrayRoad, const char*> roads[] = {
        {TrayRoad::NotificationArea, "idle, hidden in the tray (X notification area)"},
        {TrayRoad::StatusNotifier, "idle, hidden in the tray (StatusNotifier watcher)"},
    };
    for (const auto& [road, where] : roads) {
        if (!measured("tray")) continue;
        if (const auto figure = hidden_in_the_tray(client, world, seconds, by_thread, road))
            print_figure(where, *figure, seconds, tray_goal);
        else
            result = 1;
    }
    add_the_server(backend);
    if (!measured("channel")) {
    } else if (const auto figure = in_a_channel(client, world, seconds, by_thread)) {
        print_figure("idle in a text channel (X window)", *figure, seconds, channel_goal);
    } else {
        result = 1;
    }
    if (!measured("together")) {
    } else if (const auto figures = side_by_side(client, world, seconds, by_thread)) {
        const char* places[] = {"side by side: Ada idle at the welcome pane", "side by side: Hal idle in a text channel",
                                "side by side: Eve idle in the tray"};
        for (std::size_t i = 0; i < figures->size(); ++i) print_figure(places[i], (*figures)[i], seconds, side_by_side_goal);
    } else {
        result = 1;
    }
#else
    std::printf("in a channel and hidden in the tray: not measured (built without the tests' X desktop)\n");
#endif
    return result;
}
