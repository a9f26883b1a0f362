#include "app/window_hooks.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>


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

void WindowObserver::ui_request(UiRequest request) {
    const auto& copy = std::get<CopyTextRequest>(request);
    // The clipboard belongs to the UI thread; a clipboard that cannot be written stays as it was.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text = QString::fromStdString(copy.text)] {
            if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane::app
