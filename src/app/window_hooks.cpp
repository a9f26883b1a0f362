#include "app/window_hooks.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace quorvane::app {

bool CloseRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    event->ignore();
    tx_.send(WindowMsg{msg::WindowCloseRequested{}});  // dropped when the loop has ended
    return true;
}

void WindowObserver::window_command(std::uint8_t command) {
    // Called on the network thread: the window is touched only from the UI event loop, and
    // a window already gone is left alone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window = window_, command] {
            if (command == WindowQuit) {
                QCoreApplication::quit();
            } else if (window) {
                command == WindowHide ? window->hide() : window->show();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane::app
