#pragma once
// The client's main window (Main.qml) over a benchmark's bridge, set up as the program does, at
// the size the benchmarks measure in, with its frames counted; and what a benchmark waits and
// looks in it with.
#include <QJSValue>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QQuickItem>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <vector>

#include "ui/bridge/ui_bridge.hpp"
#include "ui/images/bundled_images.hpp"
#include "ui/images/image_provider.hpp"
#include "ui/script_reserve.hpp"

namespace quorvane::bench {

//! The engine, the window it loaded and the frames the window has drawn. Declared after the
//! bridge, so that the window goes first.
struct MainWindow {
    QQmlApplicationEngine engine;
    QJSValue script_reserve;
    QQuickWindow* window = nullptr;
    int frames = 0;
};

//! Loads and shows the window; false when it could not be created.
inline bool open_main_window(MainWindow& w, ui::UiBridge& bridge) {
    w.script_reserve = ui::make_script_reserve(w.engine);
    w.engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    w.engine.addImageProvider(QString::fromLatin1(ui::image_provider_id), bridge.make_image_provider());
    w.engine.addImageProvider(QString::fromLatin1(ui::bundled_images_id), new ui::BundledImages);
    w.engine.setInitialProperties({{QStringLiteral("bridge"), QVariant::fromValue(&bridge.window())}});
    w.engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/ui/main/Main.qml")));
    const auto roots = w.engine.rootObjects();
    w.window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (w.window == nullptr) return false;
    w.window->resize(1180, 760);
    QObject::connect(w.window, &QQuickWindow::frameSwapped, [&w] { ++w.frames; });
    w.window->show();
    return true;
}

//! Runs the event loop until `done` holds or `seconds` pass; false on the timeout.
inline bool run_until(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Waits for events as the program's own loop does: a loop that spun would hold a core the
    // program never takes, which a small machine's network workers then lack.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

//! Every item below `item` named `name`, through the visual tree (delegates included).
inline void find_items(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& out) {
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name) out.push_back(child);
        find_items(child, name, out);
    }
}

//! The first of them; none when there is none.
inline QQuickItem* find_item(QQuickItem* item, const QString& name) {
    std::vector<QQuickItem*> found;
    find_items(item, name, found);
    return found.empty() ? nullptr : found.front();
}

}  // namespace quorvane::bench
