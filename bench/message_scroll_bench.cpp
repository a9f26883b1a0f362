// Scrolling a conversation of 10,000 messages from the top to the bottom: the real message rows
// in a list view, filled by the bridge, under the offscreen platform. Each step moves the list by
// one wheel notch, renders a frame (layout, the rows coming into view, drawing and reading the
// picture back) and then does what the event loop does before the next frame: the pictures that
// finished loading and the rows the list dropped. Prints the worst frame, the median and the worst
// frame's ratio to the 16 ms of one frame at 60 Hz, in wall time and in the thread's CPU time (on a
// shared machine the wall time also counts the waits for a core).
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <string>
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
        // The row has a `list` property of its own, which would hide an id of that name.
        delegate: MessageListRow { list: message_list; width: message_list.width; conversation: conversation_area }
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
    std::printf("  %s: worst frame %.2f ms, 99th percentile %.2f ms, median %.2f ms, mean %.2f ms, %td frames over "
                "the goal of %.0f ms, worst/goal ratio %.2f\n",
                clock, worst, times[times.size() * 99 / 100], times[times.size() / 2], mean, over, goal_ms,
                worst / goal_ms);
}

}  // namespace

int main(int argc, char** argv) {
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
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (item == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(900, 700);
    item->setParentItem(window.contentItem());
    window.show();
    auto* list = item->findChild<QQuickItem*>(QStringLiteral("list"));

    const auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        const QImage picture = window.grabWindow();
        const auto t1 = std::chrono::steady_clock::now();
        if (picture.isNull()) std::fprintf(stderr, "no frame was rendered\n");
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    };
    // The first frame lays the list out and warms the caches; it is not a scroll.
    frame();

    std::vector<double> times;
    std::vector<double> cpu_times;
    const auto move = [&](qreal y) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = thread_cpu_ms();
        list->setProperty("contentY", y);
        frame();
        // Without an event loop nothing the list drops is ever deleted: the script heap would grow
        // through the whole run and the collector's pauses with it, which the client never sees.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpu_times.push_back(thread_cpu_ms() - c0);
    };
    qreal y = list->property("originY").toReal();
    while (!list->property("atYEnd").toBool()) {
        y += notch_px;
        move(y);
        // The list learns its real height as rows come into view.
        const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                          - list->height();
        if (y > end) y = end;
    }

    // The same frame with nothing moved: what rendering and the read-back cost alone.
    std::vector<double> still;
    for (int i = 0; i < 50; ++i) still.push_back(frame());

    std::ranges::sort(still);
    std::printf("scrolling %d message rows top to bottom in %zu frames of %.0f px; a still frame takes %.2f ms\n",
                message_count, times.size(), notch_px, still[still.size() / 2]);
    print_frames("wall time", times);
    print_frames("CPU time", cpu_times);
    if (qml_warnings > 0) {
        std::fprintf(stderr, "%d QML warnings: the rows did not lay out as in the client\n", qml_warnings);
        return 1;
    }
    return 0;
}
