// A call and a voice room on a private PulseAudio server, as a listener hears them and as a
// user's machine pays for them: clients against the loopback backend, each on the real device
// layer with a pipe source as its microphone and a null sink as its speaker, and the real main
// window showing the call. The call's two sides run in two processes, as two users' programs
// do: Ann in this one, beside the backend, Bob in a copy of this program started with
// "--callee". Ann's microphone plays 200 ms bursts of 440 Hz with 800 ms of silence between
// them, Bob's a steady 660 Hz. Prints, each with its ratio to the goal:
// - how whole Bob's voice arrives at Ann's speaker: the share of 10 ms windows that carry it
//   (goal 99.5 %) and the longest gap (goal 60 ms);
// - mouth-to-ear delay, from the moment a burst's first sample goes into Ann's microphone to
//   its arrival at Bob's speaker monitor, median and 95th percentile over 20 bursts (goals 80
//   and 120 ms); it includes the sound server's own stages (the pipe source, the sink's buffer,
//   the monitor's 5 ms fragments);
// - the CPU of one side of a call as a share of one core: Ann's process, its client's threads
//   and its window's (the GUI thread, which here does nothing else), with Bob's beside it; goal:
//   the 2.2 % a two-person channel takes in Mumble;
// - the CPU of one member of a room of four, the same way: member 0's process, its client and
//   its window, with the other three members each in a process of its own beside it; goal: at
//   most 1.5 times the 2.85 % a member of a four-person channel takes in Mumble;
// - beside each CPU figure, the wake-ups a second of one client's process (its threads' voluntary
//   and involuntary context switches, the same threads), goal 500, and how many of them were
//   involuntary: preemptions, which the machine's other load adds.
// The CPU is measured with no recorder on the monitors: a monitor read in 5 ms fragments makes
// its sink, and so the speaker stream, wake every 5 ms.
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_conversation.hpp"
#include "call_sides.hpp"
#include "loopback_backend.hpp"
#include "main_window.hpp"
#include "media/audio_devices.hpp"
#include "media/devices/pulse_server.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/room/room_voice.hpp"
#include "routes_misc.hpp"
#include "runtime/bounded_channel.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "ui/fonts.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace q = quorvane;
namespace ui = quorvane::ui;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int bursts = 20;
// 10 ms chunks: 200 ms on, 800 off, so that a delay of up to 800 ms is still told apart.
constexpr std::uint64_t burst_chunks = 20, cycle_chunks = 100;
constexpr int room_members = 4;
constexpr double mumble_call = 2.2, mumble_room_member = 2.85, room_goal_ratio = 1.5;
constexpr auto cpu_window = 5s;
constexpr unsigned program_workers = 4;  // the program's runtime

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

TimedRecording record_timed(const std::string& source, double seconds) {
    TimedRecording r;
    FILE* pipe = popen(("parec --device=" + source +
                        " --rate=24000 --channels=1 --format=s16le --latency-msec=5 --raw 2>/dev/null").c_str(),
                       "r");
    if (!pipe) return r;
    const auto wanted = std::size_t(seconds * 24000);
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

// The main window on the home view, signed in, with a direct conversation open and the call with
// its other member running: placed by this user, or answered.
struct Window {
    explicit Window(q::runtime::Sender<q::StateMsg> tx) : bridge(std::move(tx)), publisher([this](ui::UiSnapshot s) {
        bridge.apply(s);
    }) {}

    enum class Shows { PlacedCall, AnsweredCall, Conversation };

    bool open(Shows shows) {
        if (!q::bench::open_main_window(shown, bridge)) return false;
        // Signed in, a direct conversation open, and the call placed or answered in it running.
        q::AppState s = q::bench::open_group_state();
        s.conversations.selected_conversation_id = "d1";
        s.conversations.selected_conversation_kind = "direct";
        if (shows == Shows::PlacedCall) {
            s.calls.my_call = q::api::MyCall{"call-1", true, "active", "bob", "", "u-bob"};
            s.calls.active_call = q::api::call_role::Caller{"d1", "u-bob"};
        } else if (shows == Shows::AnsweredCall) {
            s.calls.my_call = q::api::MyCall{"call-1", false, "active", "ann", "", "u-ann"};
            s.calls.active_call = q::api::call_role::Callee{"call-1", ""};
        }
        if (shows != Shows::Conversation) {
            s.calls.call_key = "call-1";
            s.calls.call_line = q::CallLine{q::CallCause::Connected};
        }
        publisher.publish(s);
        if (!q::testing::pump_until([&] { return bridge.window().app_screen() == 2 && shown.frames > 0; }, 20.0)) return false;
        // What the views replaced goes, as the client's own event loop lets it: the home view's
        // welcome pane would go on animating.
        q::testing::pump_until([] { return false; }, 0.5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bridge.window().conversation()->chat_visible();
    }

    ui::UiBridge bridge;
    ui::SnapshotPublisher publisher;
    q::bench::MainWindow shown;
};

// The CPU this process's threads took over a while with only the event loop running on the GUI
// thread: the window's share (this thread's and the threads the window started) and the
// clients' (every other thread but the bench's own), each in ms per second, with the clients'
// by thread name.
// Another process, whole: ms of CPU and wake-ups a second, by thread name.
struct ProcessShare {
    double ms = 0, wakes = 0, preempted = 0;
    std::map<std::string, double> by_thread, wakes_by_thread;
};

// Each connection's threads are numbered: "appsrc4:src" counts as "appsrc:src".
std::string thread_kind(const std::string& name) {
    std::string kind;
    for (const char ch : name)
        if (!std::isdigit(static_cast<unsigned char>(ch))) kind += ch;
    return kind;
}

struct CpuShares {
    double window_ms = 0, clients_ms = 0;
    std::map<std::string, double> by_thread, window_by_thread;
    // Wake-ups (context switches) a second, the same way.
    double window_wakes = 0, clients_wakes = 0;
    double window_preempted = 0, clients_preempted = 0;  // of those, the involuntary switches
    std::map<std::string, double> wakes_by_thread;
    std::vector<ProcessShare> others;  // the other processes named, in their order
};

CpuShares measure_cpu(const std::set<pid_t>& not_clients, const std::set<pid_t>& window_threads,
                      const std::vector<pid_t>& others = {}) {
    const auto c0 = q::bench::thread_cpu();
    std::vector<std::map<pid_t, q::bench::ThreadCpu>> o0;
    for (const pid_t pid : others) o0.push_back(q::bench::thread_cpu(pid));
    const auto w0 = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(cpu_window, &loop, &QEventLoop::quit);
    loop.exec();
    const auto c1 = q::bench::thread_cpu();
    std::vector<std::map<pid_t, q::bench::ThreadCpu>> o1;
    for (const pid_t pid : others) o1.push_back(q::bench::thread_cpu(pid));
    const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - w0).count();
    CpuShares out;
    for (std::size_t i = 0; i < others.size(); ++i) {
        ProcessShare& other = out.others.emplace_back();
        for (const auto& [id, t] : o1[i]) {
            const auto was = o0[i].find(id);
            const bool seen = was != o0[i].end();
            const double ms = double(t.ns - (seen ? was->second.ns : 0)) / wall_ns * 1e3;
            const double wakes = double(t.switches - (seen ? was->second.switches : 0)) / wall_ns * 1e9;
            other.ms += ms;
            other.wakes += wakes;
            other.preempted += double(t.preempted - (seen ? was->second.preempted : 0)) / wall_ns * 1e9;
            other.by_thread[thread_kind(t.name)] += ms;
            other.wakes_by_thread[thread_kind(t.name)] += wakes;
        }
    }
    for (const auto& [id, t] : c1) {
        const auto was = c0.find(id);
        const double ms = double(t.ns - (was == c0.end() ? 0 : was->second.ns)) / wall_ns * 1e3;
        const double wakes = double(t.switches - (was == c0.end() ? 0 : was->second.switches)) / wall_ns * 1e9;
        const double preempted = double(t.preempted - (was == c0.end() ? 0 : was->second.preempted)) / wall_ns * 1e9;
        if (id == getpid() || window_threads.contains(id)) {
            out.window_ms += ms;
            out.window_wakes += wakes;
            out.window_preempted += preempted;
            out.window_by_thread[t.name] += ms;
        }
        if (not_clients.contains(id) || window_threads.contains(id)) continue;
        out.clients_ms += ms;
        out.clients_wakes += wakes;
        out.clients_preempted += preempted;
        out.by_thread[thread_kind(t.name)] += ms;
        out.wakes_by_thread[thread_kind(t.name)] += wakes;
    }
    return out;
}

void print_threads(const CpuShares& c) {
    std::printf("  the window %.2f (", c.window_ms);
    for (const auto& [name, ms] : c.window_by_thread)
        if (ms >= 0.05) std::printf(" %s %.2f;", name.c_str(), ms);
    std::printf(" ); clients by thread name, ms of CPU per second:");
    for (const auto& [name, ms] : c.by_thread)
        if (ms >= 0.05) std::printf(" %s %.2f;", name.c_str(), ms);
    std::printf("\n");
}

// The wake-ups of a room member's process whole (its member and its window), and the other
// members' processes beside it.
void print_member_wakes(const CpuShares& c) {
    const double member = c.clients_wakes + c.window_wakes;
    std::printf("voice: wake-ups of a room member's process (its member and its window): %.0f a second, ratio to the "
                "500 goal %.2f, of them preempted %.0f; the window %.0f; the other members' processes:",
                member, member / 500.0, c.clients_preempted + c.window_preempted, c.window_wakes);
    for (const ProcessShare& o : c.others) std::printf(" %.0f (preempted %.0f);", o.wakes, o.preempted);
    std::printf("\n  the member's by thread name:");
    for (const auto& [name, n] : c.wakes_by_thread)
        if (n >= 0.5) std::printf(" %s %.0f;", name.c_str(), n);
    std::printf("\n");
}

// The wake-ups of a call's two processes, each whole: Ann's (its client and its window) and Bob's.
void print_call_wakes(const CpuShares& c) {
    const double caller = c.clients_wakes + c.window_wakes;
    std::printf("voice: wake-ups of a caller's process in a call (its client and its window): %.0f a second, ratio to "
                "the 500 goal %.2f, of them preempted %.0f; the window %.0f; the callee's process %.0f a second, ratio "
                "%.2f, of them preempted %.0f\n",
                caller, caller / 500.0, c.clients_preempted + c.window_preempted, c.window_wakes, c.others[0].wakes,
                c.others[0].wakes / 500.0, c.others[0].preempted);
    for (const auto& [who, by] : {std::pair{"caller", &c.wakes_by_thread}, std::pair{"callee", &c.others[0].wakes_by_thread}}) {
        std::printf("  the %s's by thread name:", who);
        for (const auto& [name, n] : *by)
            if (n >= 0.5) std::printf(" %s %.0f;", name.c_str(), n);
        std::printf("\n");
    }
}

// A side in a process of its own, as another user's program: a copy of this program, started
// with "--callee URL" (Bob, who answers Ann's call with his devices) or "--room-member URL N"
// (the room's member N), with its own window. It writes "ready", then "connected" (or
// "failed") on its output and ends when its input closes.
class Helper {
public:
    static std::optional<Helper> start(std::vector<std::string> words) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        words.insert(words.begin(), self);
        int to_child[2], from_child[2];
        if (pipe2(to_child, O_CLOEXEC) != 0) return std::nullopt;
        if (pipe2(from_child, O_CLOEXEC) != 0) return std::nullopt;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& w : words) args.push_back(w.data());
        args.push_back(nullptr);
        Helper c;
        const int spawned = posix_spawn(&c.pid_, self.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        c.input_ = to_child[1];
        c.output_ = from_child[0];
        if (spawned != 0) return std::nullopt;
        fcntl(c.output_, F_SETFL, O_NONBLOCK);
        return c;
    }
    Helper(Helper&& o) noexcept : pid_(std::exchange(o.pid_, 0)), input_(std::exchange(o.input_, -1)),
                                  output_(std::exchange(o.output_, -1)), said_(std::move(o.said_)) {}
    ~Helper() { stop(); }

    pid_t pid() const { return pid_; }
    // Whether the process has written `line` so far; reads what it wrote meanwhile.
    bool said(std::string_view line) {
        char bytes[256];
        for (ssize_t n; output_ >= 0 && (n = read(output_, bytes, sizeof bytes)) > 0;) said_.append(bytes, std::size_t(n));
        return said_.find(std::string(line) + "\n") != std::string::npos;
    }
    // Closes its input and waits for it to end (killed after 10 s).
    void stop() {
        if (input_ >= 0) close(std::exchange(input_, -1));
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = 0;
        }
        if (output_ >= 0) close(std::exchange(output_, -1));
    }

private:
    Helper() = default;
    pid_t pid_ = 0;
    int input_ = -1, output_ = -1;
    std::string said_;
};

// What a helper process says to the benchmark.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A helper process's application, window and devices, and the end of its input.
struct HelperProcess {
    HelperProcess(int& argc, char** argv) : app((QQuickWindow::setGraphicsApi(QSGRendererInterface::Software), argc), argv) {
        // The end of the input ends the wait as an event, not by looking every few ms, which
        // would wake this process's GUI thread 100 times a second.
        std::thread([this] {
            for (char ch; read(STDIN_FILENO, &ch, 1) > 0;) {}
            input_closed = true;
            QMetaObject::invokeMethod(&until_closed, &QEventLoop::quit, Qt::QueuedConnection);
        }).detach();
    }
    // Fonts, the window and the sound server's devices.
    bool open(Window::Shows shows, std::size_t outputs) {
        if (auto fonts = ui::load_fonts(); !fonts) {
            std::fprintf(stderr, "helper: %s\n", fonts.error().c_str());
            return false;
        }
        host = std::make_shared<q::media::QtAudioHost>();
        return window.open(shows) &&
               q::testing::pump_until([&] { return q::media::list_output_devices(host.get()).size() >= outputs; }, 5.0);
    }
    void wait_for_input_end() {
        if (!input_closed) until_closed.exec();
    }

    QGuiApplication app;
    std::atomic<bool> input_closed{false};
    QEventLoop until_closed;
    std::pair<q::runtime::Sender<q::StateMsg>, q::runtime::Receiver<q::StateMsg>> channel = q::runtime::make_channel<q::StateMsg>();
    Window window{channel.first};
    std::shared_ptr<q::media::QtAudioHost> host;
};

int run_callee(int argc, char** argv) {
    const std::string backend_url = argv[2];
    HelperProcess process(argc, argv);
    if (!process.open(Window::Shows::AnsweredCall, 2)) {
        say("failed");
        return 1;
    }
    q::runtime::Runtime rt(program_workers);
    q::bench::Side bob;
    bob.input_host = process.host;
    bob.output_host = process.host;
    bob.input_device = "Voice_B_Mic";
    bob.output_device = "Voice_B_Speaker";
    bob.client = std::make_shared<q::client::ApiClient>(rt.executor(), backend_url);
    q::client::set_session_token(*bob.client, "tok-bob");
    auto ringer = q::runtime::spawn(rt.executor(), q::bench::answer_when_rung(bob.client->realtime_events.subscribe(), &rt, &bob));
    q::client::start_connection_once(bob.client);
    say("ready");
    const bool connected =
        q::testing::pump_until([&] { return bob.connected || bob.failed || process.input_closed; }, 30.0) && bob.connected;
    say(connected ? "connected" : "failed");
    process.wait_for_input_end();
    bob.task.abort();
    ringer.abort();
    q::testing::pump_until([] { return false; }, 0.3);
    bob.drain.abort();
    rt.shutdown();
    return connected ? 0 : 1;
}

// A member of the room: its client and session, and whether it has a link up.
struct RoomMember {
    std::string user;
    q::client::ApiHandle client;
    std::atomic<bool> connected{false}, failed{false};
    q::runtime::TaskHandle task, drain;
};

q::runtime::Task<void> drain_room(q::runtime::BoundedReceiver<q::api::VoiceRoomEvent> rx, RoomMember* m) {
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

std::string room_user(int i) { return "r" + std::to_string(i); }

// Member `i` joins the room "v1" with its own devices.
void start_member(q::runtime::Runtime& rt, const std::shared_ptr<q::media::QtAudioHost>& host, const std::string& url,
                  int i, RoomMember& m) {
    const std::string n = std::to_string(i);
    m.user = room_user(i);
    m.client = std::make_shared<q::client::ApiClient>(rt.executor(), url);
    q::client::set_session_token(*m.client, "tok-" + m.user);
    q::client::start_connection_once(m.client);
    auto events = q::runtime::make_bounded_channel<q::api::VoiceRoomEvent>(16);
    q::media::RoomVoiceSession session{.session_token = "tok-" + m.user,
                                       .own_user_id = "u-" + m.user,
                                       .channel_id = "v1",
                                       .input_device = "Room_" + n + "_Mic",
                                       .output_device = "Room_" + n + "_Speaker",
                                       .client = m.client,
                                       .input_host = host,
                                       .output_host = host,
                                       .mic_muted = std::make_shared<std::atomic<bool>>(false),
                                       .deafened = std::make_shared<std::atomic<bool>>(false),
                                       .noise_gate = std::make_shared<std::atomic<float>>(0.008f),
                                       .peer_gains = std::make_shared<q::api::VoiceGains>()};
    m.drain = q::runtime::spawn(rt.executor(), drain_room(std::move(events.second), &m));
    m.task = q::runtime::spawn(rt.executor(), q::media::run_room_voice(std::move(session), std::move(events.first)));
}

// Ends a member's session and its event reader.
void stop_member(RoomMember& m) {
    m.task.abort();
    q::testing::pump_until([&] { return m.task.is_finished(); }, 10.0);
    m.drain.abort();
}

int run_room_member(int argc, char** argv) {
    const std::string backend_url = argv[2];
    const int index = std::atoi(argv[3]);
    HelperProcess process(argc, argv);
    if (!process.open(Window::Shows::Conversation, 2 + room_members)) {
        say("failed");
        return 1;
    }
    q::runtime::Runtime rt(program_workers);
    RoomMember member;
    start_member(rt, process.host, backend_url, index, member);
    say("ready");
    const bool connected =
        q::testing::pump_until([&] { return member.connected || member.failed || process.input_closed; }, 60.0) &&
        member.connected && !member.failed;
    say(connected ? "connected" : "failed");
    process.wait_for_input_end();
    stop_member(member);
    rt.shutdown();
    return connected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc == 3 && std::string_view(argv[1]) == "--callee") return run_callee(argc, argv);
    if (argc == 4 && std::string_view(argv[1]) == "--room-member") return run_room_member(argc, argv);
    setenv("QUORVANE_ICE_SERVERS", "", 1);  // host candidates on loopback, no STUN
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
    for (int i = 0; i < room_members; ++i) {
        const std::string n = std::to_string(i);
        pulse->load("module-null-sink sink_name=room_" + n + "_out rate=48000 sink_properties=device.description=Room_" + n +
                    "_Speaker");
        pulse->add_tone_source("room_" + n + "_mic", "Room_" + n + "_Mic", 300.0 + 170.0 * i);
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (auto fonts = ui::load_fonts(); !fonts) {
        std::printf("voice: %s\n", fonts.error().c_str());
        return 1;
    }

    q::fixtures::LoopbackBackend backend;
    q::bench::add_call_world(backend);
    auto misc = std::make_shared<q::fixtures::MiscBackendState>();
    q::fixtures::add_misc_routes(backend, misc);
    backend.with_data([&](q::fixtures::BackendData& d) {
        auto& store = d.world.server_store;
        store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "u-r0"}});
        store.channels.push_back({{"id", "v1"}, {"server_id", "s1"}, {"name", "Lounge"}, {"channel_type", "voice"}});
        for (int i = 0; i < room_members; ++i) {
            const std::string user = room_user(i);
            d.world.add_user("u-" + user, user, "tok-" + user);
            store.members.push_back({{"server_id", "s1"}, {"user_id", "u-" + user}});
            misc->voice["v1"].push_back({{"user_id", "u-" + user}, {"display_name", user}, {"joined_at", 1}});
        }
    });
    // Everything before the clients is the bench's own: the server's feeders, the backend, and
    // this thread, whose share the window's is.
    const std::set<pid_t> not_clients = q::bench::thread_ids();

    auto [app_tx, app_rx] = q::runtime::make_channel<q::StateMsg>();
    Window window(app_tx);
    if (!window.open(Window::Shows::PlacedCall)) {
        std::printf("voice: the main window was not shown\n");
        return 1;
    }
    // Threads the window started (Qt's own) are the window's.
    std::set<pid_t> window_threads;
    for (pid_t id : q::bench::thread_ids())
        if (!not_clients.contains(id)) window_threads.insert(id);

    auto host = std::make_shared<q::media::QtAudioHost>();
    if (!q::testing::pump_until([&] { return q::media::list_output_devices(host.get()).size() >= 2 + room_members; }, 5.0)) {
        std::printf("voice: the server's devices did not show\n");
        return 1;
    }
    auto callee = Helper::start({"--callee", backend.base_url()});
    if (!callee || !q::testing::pump_until([&] { return callee->said("ready") || callee->said("failed"); }, 30.0) ||
        callee->said("failed")) {
        std::printf("voice: the callee's process did not start\n");
        return 1;
    }
    q::runtime::Runtime rt(program_workers);
    q::bench::Side ann;
    ann.input_host = host;
    ann.output_host = host;
    ann.input_device = "Voice_A_Mic";
    ann.output_device = "Voice_A_Speaker";
    ann.client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    q::client::set_session_token(*ann.client, "tok-ann");
    q::client::start_connection_once(ann.client);
    for (int i = 0; i < 500 && backend.open_sockets() < 2; ++i) std::this_thread::sleep_for(10ms);
    q::bench::start(rt, ann, "tok-ann", q::api::call_role::Caller{"d1", "u-bob"});
    if (!q::testing::pump_until([&] { return (ann.connected && callee->said("connected")) || ann.failed || callee->said("failed"); },
                                20.0) ||
        ann.failed || callee->said("failed")) {
        std::printf("voice: the call did not connect\n");
        return 1;
    }
    q::testing::pump_until([] { return false; }, 1.0);  // the queues fill, the gains settle

    // The recorders' first second goes: a monitor that starts recording resets its sink's latency.
    const double settle = 1.0;
    const double seconds = bursts * double(cycle_chunks) / 100.0 + settle + 0.5;
    std::atomic<int> listening{2};
    TimedRecording at_bob;
    std::vector<std::int16_t> at_ann;
    std::thread ann_ears([&] {
        at_ann = pulse->record("voice_a_out.monitor", seconds);
        --listening;
    });
    std::thread bob_ears([&] {
        at_bob = record_timed("voice_b_out.monitor", seconds);
        --listening;
    });
    q::testing::pump_until([] { return false; }, settle);
    {
        std::lock_guard lock(onsets->mutex);
        onsets->noting = true;
    }
    q::testing::pump_until([&] { return listening == 0; }, seconds + 30.0);
    ann_ears.join();
    bob_ears.join();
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

    // The recorders are gone; their sinks go back to the speakers' own pace.
    q::testing::pump_until([] { return false; }, 1.0);
    const int frames_before_call = window.shown.frames;
    const CpuShares call = measure_cpu(not_clients, window_threads, {callee->pid()});
    std::printf("  frames drawn meanwhile: %d\n", window.shown.frames - frames_before_call);
    const double call_share = (call.clients_ms + call.window_ms) / 10.0;
    std::printf("voice: CPU of a caller's process in a call (its client and its window): %.2f %% of one core, ratio to "
                "Mumble's %.1f %% %.2f; without the window %.2f %%; the callee's process %.2f %%\n",
                call_share, mumble_call, call_share / mumble_call, call.clients_ms / 10.0, call.others[0].ms / 10.0);
    print_threads(call);
    print_call_wakes(call);

    ann.task.abort();
    callee->stop();
    q::testing::pump_until([] { return false; }, 0.3);
    ann.drain.abort();
    // The call's pipelines and devices wind down before the room starts.
    q::testing::pump_until([] { return false; }, 1.5);

    // Member 0 here, beside the window; the others each in a process of its own.
    std::vector<Helper> others;
    for (int i = 1; i < room_members; ++i) {
        auto helper = Helper::start({"--room-member", backend.base_url(), std::to_string(i)});
        if (!helper) {
            std::printf("voice: a room member's process did not start\n");
            return 1;
        }
        others.push_back(std::move(*helper));
    }
    RoomMember member;
    start_member(rt, host, backend.base_url(), 0, member);
    const std::size_t pairs = room_members * (room_members - 1) / 2;
    auto active_links = [&] {
        std::size_t n = 0;
        backend.with_data([&](q::fixtures::BackendData&) {
            for (const auto& [id, link] : misc->links) n += link["status"] == "active";
        });
        return n;
    };
    auto others_say = [&](std::string_view line) {
        return std::ranges::all_of(others, [&](Helper& h) { return h.said(line); });
    };
    auto any_failed = [&] {
        return member.failed || std::ranges::any_of(others, [](Helper& h) { return h.said("failed"); });
    };
    const bool linked = q::testing::pump_until([&] {
        return (member.connected && others_say("connected") && active_links() == pairs) || any_failed();
    }, 60.0);
    if (!linked || any_failed()) {
        std::printf("voice: the room of %d did not link: %zu of %zu links answered\n", room_members, active_links(), pairs);
        return 1;
    }
    // The ICE checks of the pairs that lost end, and the first polls: a member's steady state.
    q::testing::pump_until([] { return false; }, 12.0);
    std::vector<pid_t> other_pids;
    for (const Helper& h : others) other_pids.push_back(h.pid());
    const CpuShares members = measure_cpu(not_clients, window_threads, other_pids);
    const double member_share = (members.clients_ms + members.window_ms) / 10.0;
    std::printf("voice: CPU of a room member's process in a room of %d (its member and its window): %.2f %% of one "
                "core, ratio to Mumble's %.2f %% %.2f (goal %.1f); without the window %.2f %%; the other members' "
                "processes:",
                room_members, member_share, mumble_room_member, member_share / mumble_room_member, room_goal_ratio,
                members.clients_ms / 10.0);
    for (const ProcessShare& o : members.others) std::printf(" %.2f %%;", o.ms / 10.0);
    std::printf("\n");
    print_threads(members);
    print_member_wakes(members);

    for (Helper& h : others) h.stop();
    stop_member(member);
    rt.shutdown();
    return 0;
}
