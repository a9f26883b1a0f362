// Scrolling a conversation of 10,000 messages from the top to the bottom: the real message rows
// in a list view, filled by the bridge, under the offscreen platform. Each step moves the list by
// one wheel notch, renders a frame (layout, the rows coming into view, drawing and reading the
// picture back) and then does what the event loop does before the next frame: the calls put off
// to it (the list's collection of the script heap among them), the pictures that finished
// loading, the rows the list dropped, and the making of the rows it asked for ahead of its view.
//
// Two fresh lists are scrolled. The first step by step as fast as they go, each step timed whole
// with the work after its frame. The second at 60 frames a second, as a display asks for them:
// each frame timed from its tick to its picture, the work after it in the time left before the
// next tick (a frame whose tick it overruns starts late, and its lateness counts in its time).
// Prints for each the worst frame, the median and the worst frame's ratio to the 16 ms of one
// frame at 60 Hz, in wall time and in the thread's CPU time (on a shared machine the wall time
// also counts the waits for a core). At 60 frames a second it also says why each frame over
// 16 ms was late: its own work took that long, or it started late, after the work before it
// overran its tick or after a sleep that woke late.
//   bench_message_scroll [--collections] [--frames-over=MS] [--census] [--rows-in-frames]
//     --collections: the collections of the script heap, inside frames and between them (the
//       collector's report costs a little);
//     --frames-over=MS: each frame longer than MS (wall time) on standard error, with its place
//       and its start on the monotonic clock (to set beside what the machine did then), what the
//       process's other threads ran meanwhile, the rows the list made for it, the frame before
//       it, the same step's CPU time in the scroll back to back, and what the machine took: the
//       thread's waits for a core, its time neither on a core nor waiting for one (blocked, or
//       where it never blocked, taken by the hypervisor), its preemptions, the time the
//       hypervisor held the process's cores (steal), and how fast the core ran a fixed loop and
//       memory answered a chain of reads right after the frame;
//     --pictures=DIR: the picture of every 50th step of the first scroll, once its colour changes
//       ended, as a PNG file in DIR, to compare what two builds draw (its times then count
//       nothing);
//     --rows-in-frames: the rows the list asks for ahead of its view are made inside the frame
//       that asks for them, as the benchmark did before it made them between frames as the
//       client's window does;
//     --census: the items a row of each kind holds, counted in the rows the list keeps in the
//       window every 25 steps of the first scroll, by Qt Quick type: how many are shown, draw
//       something, are shown at opacity 0 or shown with no size.
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QMetaObject>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sys/resource.h>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_conversation.hpp"
#include "runtime/channel.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "ui/fonts.hpp"
#include "ui/script_reserve.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int message_count = 10'000;
constexpr double goal_ms = 16.0;
constexpr int author_count = 7;
constexpr qreal notch_px = 120;
constexpr auto frame_period = std::chrono::microseconds(16'667);

using quorvane::bench::avatar_url;

// A lively conversation: runs of one author, replies, mentions, reactions, long lines, and a
// new day every few hundred messages.
q::AppState conversation_state() {
    q::AppState s = q::bench::open_group_state();
    const std::int64_t start = 1'700'000'000'000;
    for (int i = 0; i < message_count; ++i) {
        q::api::Message m;
        m.id = "m" + std::to_string(i);
        const int author = (i / 3) % author_count;
        m.author_id = author == 0 ? "me" : "u" + std::to_string(author);
        m.author_name = author == 0 ? "Mia" : "Author " + std::to_string(author);
        m.author_avatar_color = "#4DB884";
        m.author_avatar_image_url = avatar_url(author);
        m.body = "message number " + std::to_string(i) + ", a usual short line of chat";
        if (i % 7 == 0) m.body += " that goes on for a while, long enough to wrap onto a second line in a usual window";
        if (i % 11 == 0) m.body += " @mia";
        m.kind = "text";
        m.sent_at = start + static_cast<std::int64_t>(i) * 90'000;
        if (i % 10 == 0) m.reactions = {{"👍", 2, false}, {"🎉", 1, true}};
        if (i % 13 == 0 && i > 0) {
            m.reply_to = q::api::ReplyPreview{.author_name = "Author 1", .snippet = "the message before"};
        }
        s.conversations.messages.push_back(std::move(m));
    }
    q::bench::cache_avatars(s, author_count);
    return s;
}

const char* list_qml = R"(
import QtQuick
import Quorvane

Item {
    width: 900
    height: 700
    Rectangle { anchors.fill: parent; color: "#221D2C" }
    ListView {
        id: message_list
        objectName: "list"
        // The row that shows its action bar and the colour behind the rows, as the conversation's
        // list keeps them.
        property Item bar_row: null
        readonly property color row_ground: "#221D2C"
        anchors.fill: parent
        model: messages
        reuseItems: true
        cacheBuffer: 120
        // The row has a `list` property of its own, which would hide an id of that name.
        delegate: MessageListRow { list: message_list; width: message_list.width; conversation: conversation_area }
        ScrollCollector { target: message_list }
    }
}
)";

double cpu_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
double thread_cpu_ms() { return cpu_ms(CLOCK_THREAD_CPUTIME_ID); }

// This thread's time in the program and in the kernel, and the page faults the kernel served it.
struct ThreadUsage {
    double user_ms = 0;
    double system_ms = 0;
    long faults = 0;
    //! Times the kernel took the core from the thread while it could run.
    long preempted = 0;
    //! Times the thread gave its core up to wait for something.
    long blocked = 0;
};
ThreadUsage thread_usage() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    const auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return {.user_ms = ms(u.ru_utime), .system_ms = ms(u.ru_stime), .faults = u.ru_minflt + u.ru_majflt, .preempted = u.ru_nivcsw, .blocked = u.ru_nvcsw};
}

// How long this thread has waited for a core while it could run, from the scheduler's own count
// (0 where the kernel does not keep it).
struct WaitClock {
    int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    WaitClock() = default;
    WaitClock(const WaitClock&) = delete;
    WaitClock& operator=(const WaitClock&) = delete;
    ~WaitClock() {
        if (fd >= 0) close(fd);
    }
    double waited_ms() const {
        char text[128] = {};
        if (fd < 0 || pread(fd, text, sizeof text - 1, 0) <= 0) return 0;
        unsigned long long ran = 0;
        unsigned long long waited = 0;
        if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2) return 0;
        return static_cast<double>(waited) / 1e6;
    }
};
double process_cpu_ms() { return cpu_ms(CLOCK_PROCESS_CPUTIME_ID); }

// The time the hypervisor ran something else while it held one of the process's cores (steal),
// summed over the cores the process may run on, from /proc/stat. The kernel counts it to the
// nanosecond but prints it in ticks of 10 ms, so over one frame it reads 0 or a tick or two: a
// tick in a late frame says the virtual machine's core was taken away then, which the thread's
// CPU time may count as its own.
struct StealClock {
    std::vector<int> cores;
    double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    StealClock() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set)) cores.push_back(c);
    }
    double stolen_ms() const {
        std::ifstream stat("/proc/stat");
        std::string line;
        double ms = 0;
        while (std::getline(stat, line)) {
            if (!line.starts_with("cpu") || line.size() < 4 || line[3] == ' ') continue;
            std::istringstream fields(line.substr(3));
            int core = -1;
            unsigned long long v[8] = {};
            fields >> core;
            for (auto& x : v) fields >> x;
            if (std::ranges::find(cores, core) != cores.end()) ms += static_cast<double>(v[7]) * tick_ms;
        }
        return ms;
    }
};

// Two fixed pieces of work timed in the thread's CPU time: how fast the core computes at the
// moment, and how fast memory answers it (a chain of reads, each at an address the one before
// gave, through 8 MB: what the caches shared with the machine's other cores do not hold). Against
// their fastest times they tell a frame that took more CPU for the same work because the machine
// ran it slower from one where the program did more.
struct CoreProbe {
    static constexpr std::uint32_t line = 16;  // 64 bytes of 32-bit words
    static constexpr std::uint32_t lines = 131'072;
    std::vector<std::uint32_t> table = std::vector<std::uint32_t>(16384, 1);
    std::vector<std::uint32_t> chain = std::vector<std::uint32_t>(std::size_t{lines} * line);
    std::uint32_t sink = 1;
    std::uint32_t at = 0;
    struct Times {
        double fastest_us = 1e9;
        std::vector<double> all_us;
        double add(double us) {
            fastest_us = std::min(fastest_us, us);
            all_us.push_back(us);
            return us;
        }
        double median_us() const {
            if (all_us.empty()) return 0;
            std::vector<double> t = all_us;
            std::ranges::nth_element(t, t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2));
            return t[t.size() / 2];
        }
    };
    Times compute;
    Times memory;
    CoreProbe() {
        // One cycle through every line in a random order (Sattolo's shuffle), so no read can be
        // guessed from the one before.
        std::vector<std::uint32_t> order(lines);
        std::iota(order.begin(), order.end(), 0U);
        std::uint64_t r = 0x9E3779B97F4A7C15ULL;
        for (std::uint32_t i = lines - 1; i > 0; --i) {
            r ^= r << 13;
            r ^= r >> 7;
            r ^= r << 17;
            std::swap(order[i], order[r % i]);
        }
        for (std::uint32_t i = 0; i < lines; ++i) chain[std::size_t{order[i]} * line] = order[(i + 1) % lines] * line;
    }
    void run() {
        double c0 = thread_cpu_ms();
        std::uint32_t x = sink | 1U;
        for (int i = 0; i < 20'000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            table[x & 16383U] += x;
        }
        sink = x + table[sink & 16383U];
        compute.add((thread_cpu_ms() - c0) * 1e3);
        c0 = thread_cpu_ms();
        for (int i = 0; i < 500; ++i) at = chain[at];
        memory.add((thread_cpu_ms() - c0) * 1e3);
    }
};

void print_frames(const char* clock, std::vector<double> times) {
    std::ranges::sort(times);
    const double worst = times.back();
    const auto over = std::ranges::count_if(times, [](double t) { return t > goal_ms; });
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::printf("    %s: worst frame %.2f ms, 99th percentile %.2f ms, median %.2f ms, mean %.2f ms, %td frames over "
                "the goal of %.0f ms, worst/goal ratio %.2f\n",
                clock, worst, times[times.size() * 99 / 100], times[times.size() / 2], mean, over, goal_ms,
                worst / goal_ms);
}

// The collections of the script heap so far, counted from the collector's own report when asked.
int collections = 0;
QtMessageHandler next_handler = nullptr;
void count_collections(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && std::string_view(context.category) == "qt.qml.gc.allocatorStats") {
        if (text.contains(QLatin1String("========== GC =========="))) ++collections;
        return;
    }
    next_handler(type, context, text);
}

// One list in a window of its own, as the conversation shows it.
struct ListWindow {
    std::unique_ptr<QObject> root;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* list = nullptr;
};

// One scroll from the top to the bottom: each frame's times, and where the collections fell.
struct Scroll {
    std::vector<double> wall;
    std::vector<double> cpu;
    //! From the frame's start to its picture: its own work, without a late start.
    std::vector<double> own;
    //! The thread's CPU time from the frame's start to its picture.
    std::vector<double> frame_cpu;
    //! What the hypervisor held the process's cores for during the whole scroll.
    double stolen_ms = 0;
    double seconds = 0;
    double worst_between_ms = 0;
    int collections_in_frames = 0;
    int collections_between = 0;
    // Why the frames over the goal were over it (at 60 frames a second).
    int over_own = 0;
    int over_after_overrun = 0;
    int over_woken_late = 0;
    //! The CPU time and the waits for a core of the frames over the goal in their own work.
    double over_own_cpu_ms = 0;
    double over_own_waited_ms = 0;
    //! Of every frame over the goal: its CPU time, the same step's back to back, its waits for
    //! a core, the cores' steal, its preemptions, page faults, collections and rows made.
    struct Late {
        double cpu = 0;
        double same_step_cpu = 0;
        double waited = 0;
        double stolen = 0;
        //! The probe's two times right after the frame, and their fastest before.
        double compute_us = 0;
        double compute_fastest_us = 0;
        double memory_us = 0;
        double memory_fastest_us = 0;
        //! Of its own work, the time neither on a core nor waiting for one: blocked, or, where it
        //! never blocked, the time the hypervisor took the core away.
        double unaccounted = 0;
        long preempted = 0;
        long blocked = 0;
        long faults = 0;
        int collections = 0;
        long long rows_made = 0;
    };
    std::vector<Late> late;
};

// What a frame of the paced scroll did, for the log of the late ones.
struct FrameNote {
    double wall = 0;
    double own = 0;
    double late = 0;
    double cpu = 0;
    double waited = 0;
    double between = 0;
};

// The Qt Quick type an item is made of: the nearest C++ class of its QML type.
const char* quick_type(const QObject* item) {
    const QMetaObject* m = item->metaObject();
    while (m->superClass() != nullptr && !std::string_view(m->className()).starts_with("QQuick")) m = m->superClass();
    return m->className();
}

// Items of a row, by what they cost the renderer: every item shown is a node it walks; an item
// that draws adds a node it paints and weighs; one shown at opacity 0 or with no size is walked
// and weighed for nothing.
struct ItemCount {
    int all = 0;
    int shown = 0;
    int drawing = 0;
    int shown_transparent = 0;
    int shown_empty = 0;
    int clipping = 0;
};

struct Census {
    int rows = 0;
    //! The list's rows counted with those of other kinds, and every row it had made then.
    int rows_in_window = 0;
    int rows_made = 0;
    ItemCount items;
    std::map<std::string, ItemCount> by_type;
};

void count_items(QQuickItem* item, bool parent_shown, Census& c) {
    const bool shown = parent_shown && item->isVisible();
    const auto add = [&](ItemCount& n) {
        ++n.all;
        if (!shown) return;
        ++n.shown;
        if (item->flags() & QQuickItem::ItemHasContents) ++n.drawing;
        if (item->opacity() == 0) ++n.shown_transparent;
        if (item->width() <= 0 || item->height() <= 0) ++n.shown_empty;
        if (item->clip()) ++n.clipping;
    };
    add(c.items);
    add(c.by_type[quick_type(item)]);
    for (QQuickItem* child : item->childItems()) count_items(child, shown, c);
}

// The rows of each kind the list has in the window (its view and the rows kept beyond it).
void take_census(QQuickItem* list, std::map<std::string, Census>& census) {
    const qreal y0 = list->property("contentY").toReal() - list->property("cacheBuffer").toReal();
    const qreal y1 = list->property("contentY").toReal() + list->height() + list->property("cacheBuffer").toReal();
    int first = -1;
    int last = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, first), Q_ARG(qreal, 10), Q_ARG(qreal, y0));
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, last), Q_ARG(qreal, 10), Q_ARG(qreal, y1));
    if (first < 0) first = 0;
    if (last < 0) last = list->property("count").toInt() - 1;
    const auto made = static_cast<int>(list->property("contentItem").value<QQuickItem*>()->childItems().size());
    std::vector<Census*> counted;
    for (int i = first; i <= last; ++i) {
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, i));
        if (row == nullptr) continue;
        const char* kind = row->property("is_system").toBool() ? "day separator"
                         : row->property("grouped").toBool()   ? "grouped message"
                                                               : "message with its author";
        Census& c = census[kind];
        ++c.rows;
        counted.push_back(&c);
        count_items(row, true, c);
    }
    for (Census* c : counted) {
        c->rows_in_window += static_cast<int>(counted.size());
        c->rows_made += made;
    }
}

void print_census(const std::map<std::string, Census>& census) {
    std::printf("items of a row in the window, a mean over the rows counted (shown / drawing / shown at opacity 0 / "
                "shown with no size / clipping, of all made):\n");
    const auto line = [](const char* name, const ItemCount& n, int rows) {
        const auto per = [rows](int v) { return static_cast<double>(v) / rows; };
        std::printf("    %-28s %5.1f / %4.1f / %4.1f / %4.1f / %4.1f of %5.1f\n", name, per(n.shown), per(n.drawing),
                    per(n.shown_transparent), per(n.shown_empty), per(n.clipping), per(n.all));
    };
    for (const auto& [kind, c] : census) {
        std::printf("  %s (%d rows counted; beside it %.1f rows in the window, of %.1f the list had made)\n", kind.c_str(),
                    c.rows, static_cast<double>(c.rows_in_window) / c.rows, static_cast<double>(c.rows_made) / c.rows);
        line("all items", c.items, c.rows);
        for (const auto& [type, n] : c.by_type) line(type.c_str(), n, c.rows);
    }
}

double since_ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    bool count = false;
    bool census_asked = false;
    bool rows_in_frames = false;
    std::string pictures_dir;
    double log_over_ms = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--collections") count = true;
        if (arg == "--census") census_asked = true;
        if (arg == "--rows-in-frames") rows_in_frames = true;
        if (arg.starts_with("--pictures=")) pictures_dir = std::string(arg.substr(arg.find('=') + 1));
        if (arg.starts_with("--frames-over=")) log_over_ms = std::atof(argv[i] + arg.find('=') + 1);
    }
    if (count) {
        next_handler = qInstallMessageHandler(count_collections);
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.allocatorStats=true"));
    }
    QGuiApplication app(argc, argv);
    if (auto fonts = ui::load_fonts(); !fonts) {
        std::fprintf(stderr, "%s\n", fonts.error().c_str());
        return 1;
    }
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot s) { bridge.apply(s); });
    publisher.publish(conversation_state());

    // The client's window gives its engine a controller that makes the rows a list asks for ahead
    // of its view (its cache buffer) in the event loop between frames; with none, the list makes
    // them inside the frame that asks. This window is made in C++ and gives the engine none, so
    // the benchmark makes them after each frame, for up to 10 ms.
    QQmlIncubationController incubation;
    QQmlEngine engine;
    if (!rows_in_frames) engine.setIncubationController(&incubation);
    // What the client keeps beside its engine: without it the collector runs in every few frames.
    const QJSValue script_reserve = ui::make_script_reserve(engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QString::fromLatin1(ui::image_provider_id), bridge.make_image_provider());
    engine.rootContext()->setContextProperty(QStringLiteral("messages"), bridge.window().conversation()->messages());
    engine.rootContext()->setContextProperty(QStringLiteral("conversation_area"), bridge.window().conversation());
    // A row that no longer fits the list above lays out wrongly and times something else: any
    // warning of the engine fails the run.
    int qml_warnings = 0;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        qml_warnings += static_cast<int>(errors.size());
    });
    QQmlComponent component(&engine);
    // A local (qrc) address: the component then loads at once, with no network fetch to wait for.
    component.setData(list_qml, QUrl(QStringLiteral("qrc:/bench/MessageScroll.qml")));
    const auto make_list = [&]() -> ListWindow {
        ListWindow w;
        w.root.reset(component.create());
        auto* item = qobject_cast<QQuickItem*>(w.root.get());
        if (item == nullptr) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return w;
        }
        w.window = std::make_unique<QQuickWindow>();
        w.window->resize(900, 700);
        item->setParentItem(w.window->contentItem());
        w.window->show();
        w.list = item->findChild<QQuickItem*>(QStringLiteral("list"));
        return w;
    };
    const auto render = [](QQuickWindow& window) {
        const auto t0 = std::chrono::steady_clock::now();
        if (window.grabWindow().isNull()) std::fprintf(stderr, "no frame was rendered\n");
        return since_ms(t0);
    };
    // What the event loop does between two frames. Without it nothing the list drops would ever
    // be deleted: the script heap would grow through the whole run and the collector's pauses
    // with it, which the client never sees.
    const auto between_frames = [&incubation] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (incubation.incubatingObjectCount() > 0) incubation.incubateFor(10);
    };

    std::map<std::string, Census> census;
    const WaitClock wait_clock;
    const StealClock steal_clock;
    CoreProbe probe;
    // `same_steps`: the scroll back to back, whose step of the same place a late frame is told
    // beside.
    const auto scroll = [&](ListWindow& w, bool paced, const Scroll* same_steps) {
        Scroll s;
        const double stolen_at_start = steal_clock.stolen_ms();
        const auto scroll_start = std::chrono::steady_clock::now();
        // The first frame lays the list out and warms the caches; it is not a scroll.
        render(*w.window);
        between_frames();
        auto* content = w.list->property("contentItem").value<QQuickItem*>();
        auto tick = std::chrono::steady_clock::now();
        qreal y = w.list->property("originY").toReal();
        FrameNote before;
        while (!w.list->property("atYEnd").toBool()) {
            y += notch_px;
            // When the frame starts, and whether the work before it ran past its tick.
            auto start = std::chrono::steady_clock::now();
            bool overran = false;
            if (paced) {
                // The tick this frame is due at: after one the work before it overran, the frame
                // is late, and its time counts from the tick it missed.
                tick += frame_period;
                overran = start > tick;
                if (!overran) {
                    std::this_thread::sleep_until(tick);
                    start = std::chrono::steady_clock::now();
                }
            }
            const auto t0 = paced ? tick : start;
            const double s0 = log_over_ms >= 0 ? steal_clock.stolen_ms() : 0;
            const int core0 = sched_getcpu();
            const double c0 = thread_cpu_ms();
            const double p0 = process_cpu_ms();
            const double w0 = wait_clock.waited_ms();
            const ThreadUsage u0 = thread_usage();
            const int n0 = collections;
            const auto rows0 = content->childItems().size();
            w.list->setProperty("contentY", y);
            render(*w.window);
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = thread_cpu_ms();
            const double p1 = process_cpu_ms();
            const double waited = wait_clock.waited_ms() - w0;
            const ThreadUsage u1 = thread_usage();
            const int n1 = collections;
            const auto rows_made = content->childItems().size() - rows0;
            const int core1 = sched_getcpu();
            const double stolen = log_over_ms >= 0 ? steal_clock.stolen_ms() - s0 : 0;
            between_frames();
            const double between = since_ms(t1);
            s.collections_in_frames += n1 - n0;
            s.collections_between += collections - n1;
            s.worst_between_ms = std::max(s.worst_between_ms, between);
            // Back to back, a step is the frame and the work after it.
            s.wall.push_back(std::chrono::duration<double, std::milli>((paced ? t1 : std::chrono::steady_clock::now()) - t0).count());
            s.cpu.push_back((paced ? c1 : thread_cpu_ms()) - c0);
            const double own = std::chrono::duration<double, std::milli>(t1 - start).count();
            const double late = std::chrono::duration<double, std::milli>(start - t0).count();
            s.own.push_back(own);
            s.frame_cpu.push_back(c1 - c0);
            const std::size_t step = s.wall.size() - 1;
            const double same_step_cpu =
                same_steps != nullptr && step < same_steps->frame_cpu.size() ? same_steps->frame_cpu[step] : -1;
            // Outside every time taken: the next frame starts after it.
            if (log_over_ms >= 0) probe.run();
            const double compute_us = log_over_ms >= 0 ? probe.compute.all_us.back() : 0;
            const double memory_us = log_over_ms >= 0 ? probe.memory.all_us.back() : 0;
            const bool over = s.wall.back() > goal_ms;
            if (over)
                s.late.push_back({.cpu = c1 - c0,
                                  .same_step_cpu = same_step_cpu,
                                  .waited = waited,
                                  .stolen = stolen,
                                  .compute_us = compute_us,
                                  .compute_fastest_us = probe.compute.fastest_us,
                                  .memory_us = memory_us,
                                  .memory_fastest_us = probe.memory.fastest_us,
                                  .unaccounted = own - (c1 - c0) - waited,
                                  .preempted = u1.preempted - u0.preempted,
                                  .blocked = u1.blocked - u0.blocked,
                                  .faults = u1.faults - u0.faults,
                                  .collections = n1 - n0,
                                  .rows_made = static_cast<long long>(rows_made)});
            if (paced && over) {
                if (own > goal_ms) {
                    ++s.over_own;
                    s.over_own_cpu_ms += c1 - c0;
                    s.over_own_waited_ms += waited;
                }
                else if (overran) ++s.over_after_overrun;
                else ++s.over_woken_late;
            }
            if (log_over_ms >= 0 && s.wall.back() > log_over_ms) {
                char same[64] = "none";
                if (same_step_cpu >= 0) std::snprintf(same, sizeof same, "%.2f ms", same_step_cpu);
                std::fprintf(stderr,
                             "%s frame %zu at %.0f px, %.3f s on the monotonic clock: %.2f ms, CPU %.2f ms, frame CPU %.2f ms (the same step back to "
                             "back: %s), %d collections in it; "
                             "%.1f ms of it in the kernel, %ld page faults; "
                             "started %.2f ms after its tick (%s), own work %.2f ms, of it %.2f ms waiting for a core; "
                             "%.2f ms neither on a core nor waiting for one, blocked %ld times; "
                             "preempted %ld times, on cores %d to %d, the cores' steal %.0f ms; right after it a fixed "
                             "loop took %.0f us of CPU (%.0f at its fastest) and 500 reads from memory %.0f us (%.0f); "
                             "other threads' CPU in it %.2f ms; %lld rows made; the frame before: %.2f ms (own %.2f, "
                             "CPU %.2f, waiting %.2f), then %.2f ms of work between the two\n",
                             paced ? "paced" : "back-to-back", s.wall.size(), y,
                             std::chrono::duration<double>(t0.time_since_epoch()).count(), s.wall.back(), s.cpu.back(), c1 - c0,
                             same, n1 - n0, u1.system_ms - u0.system_ms, u1.faults - u0.faults, late,
                             !paced ? "not paced" : overran ? "the work before overran it" : "woken late", own, waited,
                             own - (c1 - c0) - waited, u1.blocked - u0.blocked, u1.preempted - u0.preempted, core0, core1, stolen, compute_us, probe.compute.fastest_us, memory_us,
                             probe.memory.fastest_us, (p1 - p0) - (c1 - c0),
                             static_cast<long long>(rows_made), before.wall, before.own, before.cpu, before.waited,
                             before.between);
            }
            before = {.wall = s.wall.back(), .own = own, .late = late, .cpu = c1 - c0, .waited = waited, .between = between};
            if (census_asked && !paced && s.wall.size() % 25 == 0) take_census(w.list, census);
            if (!pictures_dir.empty() && !paced && s.wall.size() % 50 == 0) {
                // Without the pointer over the list (which row it lights depends on when the
                // hover is looked at), and once the colour changes of 120 ms ended.
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(w.window.get(), &leave);
                const auto settle = std::chrono::steady_clock::now();
                while (since_ms(settle) < 300) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                    render(*w.window);
                }
                const auto name = QStringLiteral("%1/step-%2.png").arg(QString::fromStdString(pictures_dir)).arg(s.wall.size(), 5, 10, QLatin1Char('0'));
                if (!w.window->grabWindow().save(name)) std::fprintf(stderr, "could not write %s\n", qPrintable(name));
            }
            // The list learns its real height as rows come into view.
            const qreal end = w.list->property("originY").toReal() + w.list->property("contentHeight").toReal() -
                              w.list->height();
            if (y > end) y = end;
        }
        s.stolen_ms = steal_clock.stolen_ms() - stolen_at_start;
        s.seconds = since_ms(scroll_start) / 1e3;
        return s;
    };
    const auto report = [&](const char* title, const Scroll& s) {
        std::printf("  %s\n", title);
        print_frames("wall time", s.wall);
        print_frames("CPU time", s.cpu);
        if (count)
            std::printf("    collections of the script heap: %d inside frames, %d between them\n", s.collections_in_frames,
                        s.collections_between);
    };
    const auto report_late = [](const Scroll& s) {
        print_frames("own work (from its start to its picture)", s.own);
        std::printf("    of the frames over %.0f ms: %d over in their own work, %d started late after the work before "
                    "overran their tick, %d started late from a sleep that woke late\n",
                    goal_ms, s.over_own, s.over_after_overrun, s.over_woken_late);
        if (s.over_own > 0)
            std::printf("    the frames over in their own work: %.2f ms of CPU and %.2f ms waiting for a core each, on "
                        "average\n",
                        s.over_own_cpu_ms / s.over_own, s.over_own_waited_ms / s.over_own);
        // What a late frame's time went to, beside what the same step took in the scroll back to
        // back: CPU well above it is the program's work or the machine's slower core (a
        // collection, rows made, page faults or steal tell which); the rest is waiting.
        for (const Scroll::Late& l : s.late)
            std::printf("    a frame over %.0f ms: CPU %.2f ms (%.2f back to back), %.2f ms waiting for a core, %.2f "
                        "ms neither on one nor waiting (blocked %ld times), preempted %ld times, the cores' steal %.0f "
                        "ms, after it the fixed loop %.0f us (fastest %.0f) and the reads %.0f us (fastest %.0f), %ld page "
                        "faults, %d collections, %lld rows made\n",
                        goal_ms, l.cpu, l.same_step_cpu, l.waited, l.unaccounted, l.blocked, l.preempted, l.stolen,
                        l.compute_us, l.compute_fastest_us, l.memory_us, l.memory_fastest_us, l.faults, l.collections,
                        l.rows_made);
    };

    ListWindow first = make_list();
    if (first.list == nullptr) return 1;
    const Scroll back_to_back = scroll(first, false, nullptr);
    // The same frame with nothing moved: what rendering and the read-back cost alone.
    std::vector<double> still;
    for (int i = 0; i < 50; ++i) still.push_back(render(*first.window));
    first = {};
    between_frames();

    ListWindow second = make_list();
    if (second.list == nullptr) return 1;
    const Scroll paced = scroll(second, true, &back_to_back);

    std::ranges::sort(still);
    std::printf("scrolling %d message rows top to bottom in %zu frames of %.0f px; a still frame takes %.2f ms\n",
                message_count, back_to_back.wall.size(), notch_px, still[still.size() / 2]);
    report("back to back, each step with the work after its frame:", back_to_back);
    report("at 60 frames a second, each frame from its tick to its picture (the goal):", paced);
    report_late(paced);
    std::printf("    the longest work between two frames: %.2f ms of the %.2f ms after a tick\n", paced.worst_between_ms,
                std::chrono::duration<double, std::milli>(frame_period).count());
    std::printf("    the hypervisor held the process's %zu cores for %.0f ms of the %.0f s (steal)\n",
                steal_clock.cores.size(), paced.stolen_ms, paced.seconds);
    if (log_over_ms >= 0)
        std::printf("    after each frame of both scrolls, a fixed loop: median %.0f us of CPU, fastest %.0f us; 500 "
                    "reads from memory: median %.0f us, fastest %.0f us\n",
                    probe.compute.median_us(), probe.compute.fastest_us, probe.memory.median_us(),
                    probe.memory.fastest_us);
    if (census_asked) print_census(census);
    if (qml_warnings > 0) {
        std::fprintf(stderr, "%d QML warnings: the rows did not lay out as in the client\n", qml_warnings);
        return 1;
    }
    return 0;
}
