#pragma once
// What the tray tests share: the reports a tray icon sends, and a wait that runs Qt's loop (the
// tray works through Qt's events).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <vector>

#include "app/tray_icon.hpp"

namespace quorvane::testing {

struct TrayReports {
    std::vector<app::TrayReport::Kind> kinds;
    bool listening = true;
    app::TraySend sender() {
        return [this](app::TrayReport r) {
            if (!listening) return false;
            kinds.push_back(r.kind);
            return true;
        };
    }
};

//! Runs the event loop until `done` holds (or 5 s pass).
inline bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace quorvane::testing
