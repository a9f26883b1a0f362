#pragma once
// The two ways between the main window and the network loop on the UI side: the window's
// close request becomes a message, and the loop's window commands reach the window only by
// being posted to the UI event loop.
#include <QObject>
#include <QPointer>
#include <QWindow>

#include "app/loop_observer.hpp"

namespace quorvane::app {

//! Installed on the main window: a close asks the reducer and the window stays open until a
//! window command hides it.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(AppSender tx) : tx_(std::move(tx)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppSender tx_;
};

//! The loop's observer in the running program. Snapshots wait for the UI bridge.
class WindowObserver : public LoopObserver {
public:
    explicit WindowObserver(QWindow* window) : window_(window) {}
    void window_command(std::uint8_t command) override;
    void copy_text(const std::string& text) override;
    void publish_snapshot(const AppState&) override {}

private:
    QPointer<QWindow> window_;
};

}  // namespace quorvane::app
