#include "app/window_hooks.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>

#include "app/window_place.hpp"
#include "util/log.hpp"


namespace quorvane::app {

bool CloseRequests::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    event->ignore();
    tx_.send(WindowMsg{msg::WindowCloseRequested{}});  // dropped when the loop has ended
    return true;
}

bool QuitKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_Q || modifiers != Qt::ControlModifier) return false;
    if (!key->isAutoRepeat()) tx_.send(ResultMsg{msg::TrayEventReceived{tray_event::Quit{}}});
    return true;
}

void bring_forward(QWindow& window) {
    window.show();
    window.raise();
    window.requestActivate();
    // Activation is the window manager's to grant; one that keeps the focus elsewhere is asked
    // to mark the window instead.
    QTimer::singleShot(activation_wait, &window, [w = QPointer<QWindow>(&window)] {
        if (w && w->isVisible() && !w->isActive()) w->alert(0);
    });
}

void WindowObserver::window_command(std::uint8_t command) {
    // Called on the network thread: the window is touched only from the UI event loop, and
    // a window already gone is left alone.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window = window_, command] {
            if (command == WindowQuit) {
                // Not quit(): QGuiApplication answers that by asking every window to close, and
                // the main window refuses every close.
                QCoreApplication::exit(0);
            } else if (window) {
                if (command == WindowHide) {
                    hide_keeping_place(*window);
                } else {
                    come_back_where_it_was(*window);
                    bring_forward(*window);
                }
            }
        },
        Qt::QueuedConnection);
}

void WindowObserver::ui_request(UiRequest request) {
    if (auto* copy = std::get_if<CopyTextRequest>(&request)) {
        // The clipboard belongs to the UI thread; a clipboard that cannot be written stays as it was.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [text = QString::fromStdString(copy->text)] {
                if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
            },
            Qt::QueuedConnection);
        return;
    }
    // Posted like the quit command after it, so the swap is under way before the loop ends.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [apply = apply_update, update = std::get<ApplyUpdateRequest>(request)] {
            if (apply)
                apply(update);
            else
                log::line("[update] no installer in this build; the update stays at " + update.path);
        },
        Qt::QueuedConnection);
}

}  // namespace quorvane::app
