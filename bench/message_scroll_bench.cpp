// Scrolling a conversation of 10,000 messages from the top to the bottom: the real message rows
// in a list view, filled by the bridge, under the offscreen platform. Each step moves the list by
// one wheel notch, renders a frame (layout, the rows coming into view, drawing and reading the
// picture back) and then does what the event loop does before the next frame: the calls put off
// to it (the list's collection of the script heap among them), the pictures that finished
// loading and the rows the list dropped.
//
// Two fresh lists are scrolled. The first step by step as fast as they go, each step timed whole
// with the work after its frame. The second at 60 frames a second, as a display asks for them:
// each frame timed from its tick to its picture, the work after it in the time left before the
// next tick (a frame whose tick it overruns starts late, and its lateness counts in its time).
// Prints for each the worst frame, the median and the worst frame's ratio to the 16 ms of one
// frame at 60 Hz, in wall time and in the thread's CPU time (on a shared machine the wall time
// also counts the waits for a core).
//   bench_message_scroll [--collections] [--frames-over=MS]
//     --collections: the collections of the script heap, inside frames and between them (the
//       collector's report costs a little);
//     --frames-over=MS: each frame longer than MS (wall time) on standard error, with its place.
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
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
        // The row that shows its action bar, as the conversation's list keeps it.
        property Item bar_row: null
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

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
    double worst_between_ms = 0;
    int collections_in_frames = 0;
    int collections_between = 0;
};

double since_ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    bool count = false;
    double log_over_ms = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--collections") count = true;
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

    QQmlEngine engine;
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
    const auto between_frames = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    const auto scroll = [&](ListWindow& w, bool paced) {
        Scroll s;
        // The first frame lays the list out and warms the caches; it is not a scroll.
        render(*w.window);
        between_frames();
        auto tick = std::chrono::steady_clock::now();
        qreal y = w.list->property("originY").toReal();
        while (!w.list->property("atYEnd").toBool()) {
            y += notch_px;
            if (paced) {
                // The tick this frame is due at: after one the work before it overran, the frame
                // is late, and its time counts from the tick it missed.
                tick += frame_period;
                std::this_thread::sleep_until(tick);
            }
            const auto t0 = paced ? tick : std::chrono::steady_clock::now();
            const double c0 = thread_cpu_ms();
            const int n0 = collections;
            w.list->setProperty("contentY", y);
            render(*w.window);
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = thread_cpu_ms();
            const int n1 = collections;
            between_frames();
            s.collections_in_frames += n1 - n0;
            s.collections_between += collections - n1;
            s.worst_between_ms = std::max(s.worst_between_ms, since_ms(t1));
            // Back to back, a step is the frame and the work after it.
            s.wall.push_back(std::chrono::duration<double, std::milli>((paced ? t1 : std::chrono::steady_clock::now()) - t0).count());
            s.cpu.push_back((paced ? c1 : thread_cpu_ms()) - c0);
            if (log_over_ms >= 0 && s.wall.back() > log_over_ms)
                std::fprintf(stderr, "%s frame %zu at %.0f px: %.2f ms, CPU %.2f ms, frame CPU %.2f ms, %d collections in it\n",
                             paced ? "paced" : "back-to-back", s.wall.size(), y, s.wall.back(), s.cpu.back(), c1 - c0, n1 - n0);
            // The list learns its real height as rows come into view.
            const qreal end = w.list->property("originY").toReal() + w.list->property("contentHeight").toReal() -
                              w.list->height();
            if (y > end) y = end;
        }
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

    ListWindow first = make_list();
    if (first.list == nullptr) return 1;
    const Scroll back_to_back = scroll(first, false);
    // The same frame with nothing moved: what rendering and the read-back cost alone.
    std::vector<double> still;
    for (int i = 0; i < 50; ++i) still.push_back(render(*first.window));
    first = {};
    between_frames();

    ListWindow second = make_list();
    if (second.list == nullptr) return 1;
    const Scroll paced = scroll(second, true);

    std::ranges::sort(still);
    std::printf("scrolling %d message rows top to bottom in %zu frames of %.0f px; a still frame takes %.2f ms\n",
                message_count, back_to_back.wall.size(), notch_px, still[still.size() / 2]);
    report("back to back, each step with the work after its frame:", back_to_back);
    report("at 60 frames a second, each frame from its tick to its picture (the goal):", paced);
    std::printf("    the longest work between two frames: %.2f ms of the %.2f ms after a tick\n", paced.worst_between_ms,
                std::chrono::duration<double, std::milli>(frame_period).count());
    if (qml_warnings > 0) {
        std::fprintf(stderr, "%d QML warnings: the rows did not lay out as in the client\n", qml_warnings);
        return 1;
    }
    return 0;
}
