/*
 * Shows the tray's menu and tooltip as two reused QML windows, placed by place() so that they stay
 * on the pointer's screen. make() loads each on first use; a failed load is logged and tried again
 * at the next opening. The menu is modal by grabbing pointer and keyboard: the event filter takes
 * the grabs once it is exposed, and a choice, a dismissal, a press outside or lost focus all lead
 * to close_menu(), which gives them back. The two windows are not up together, as the menu hides
 * the tooltip and holds it back.
 */
#include "app/tray_popups.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QVariantList>
#include <QVariantMap>

#include "app/tray_presence.hpp"
#include "util/log.hpp"

namespace quorvane::app {
namespace {

// Beside the pointer and inside the screen it is on: below and right of it where there is room,
// above or left of it where not (a panel at the bottom of the screen).
QPoint place(QPoint at, QSize size, QPoint offset) {
    // Gives null for a point on no screen, hence the primary screen as a second choice and, with
    // no screen at all, the plain offset.
    QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return at + offset;
    const QRect area = screen->availableGeometry();
    int x = at.x() + offset.x();
    int y = at.y() + offset.y();
    // QRect::right() is the last pixel inside, hence the + 1. On a free 1920-pixel screen a
    // 200-pixel menu at x 1720 just fits; at 1800 it would end at 2000, so it moves to 1600.
    if (x + size.width() > area.right() + 1) x = at.x() - size.width();
    if (y + size.height() > area.bottom() + 1) y = at.y() - size.height();
    // Keeps the top left corner in view when the window fits on neither side.
    return {std::max(x, area.left()), std::max(y, area.top())};
}

}  // namespace

TrayPopups::TrayPopups(QQmlEngine* engine, std::function<void(const QString& id)> chosen)
    : engine_(engine), chosen_(std::move(chosen)) {}

TrayPopups::~TrayPopups() = default;

QQmlEngine* TrayPopups::engine() {
    if (engine_ != nullptr) return engine_;
    // Made only when no engine was given and a window is first needed. `own_engine_` is declared
    // before the windows, so it is destroyed after them.
    own_engine_ = std::make_unique<QQmlEngine>();
    own_engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_ = own_engine_.get();
    return engine_;
}

std::unique_ptr<QQuickWindow> TrayPopups::make(const char* file) {
    QQmlComponent component(engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/") + QLatin1String(file)));
    // Null when the QML fails to load; an object that is no window is deleted by `made` on the way
    // out.
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    if (window == nullptr) {
        log::line("[tray] " + std::string(file) + " could not be made: " + component.errorString().toStdString());
        return nullptr;
    }
    made.release();
    return std::unique_ptr<QQuickWindow>(window);
}

void TrayPopups::open_menu(QPoint at) {
    hide_tool_tip();
    if (!menu_) {
        menu_ = make("TrayMenu.qml");
        if (!menu_) return;
        QVariantList entries;
        for (const auto& item : tray_menu_items()) {
            entries.push_back(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(item.id)},
                                          {QStringLiteral("label"), QString::fromUtf8(item.label)}});
        }
        menu_->setProperty("entries", entries);
        // String-based connections, since the signals are declared in QML and have no C++ member
        // to point at. A name or signature that does not match shows only at run time.
        connect(menu_.get(), SIGNAL(chosen(QString)), this, SLOT(chosen(QString)));
        connect(menu_.get(), SIGNAL(dismissed()), this, SLOT(dismissed()));
        menu_->installEventFilter(this);
    }
    // The window is reused, so what the last opening left here is reset.
    menu_->setProperty("current", 0);
    // Runs directly, on the same thread, so its effects are in place before size() is read for the
    // position.
    QMetaObject::invokeMethod(menu_.get(), "settle");
    menu_->setPosition(place(at, menu_->size(), {}));
    menu_->show();
    menu_->requestActivate();
}

void TrayPopups::close_menu() {
    // Closing can be asked for twice, as when a choice hides the menu and a loss of focus follows;
    // the second call ends here.
    if (!menu_ || !menu_->isVisible()) return;
    menu_->setMouseGrabEnabled(false);
    menu_->setKeyboardGrabEnabled(false);
    menu_->hide();
}

void TrayPopups::show_tool_tip(QPoint at, const QString& text) {
    if (menu_ && menu_->isVisible()) return;
    if (!tool_tip_) {
        tool_tip_ = make("TrayToolTip.qml");
        if (!tool_tip_) return;
    }
    // Set before size() is read, so that the position is worked out with the new text in place.
    tool_tip_->setProperty("text", text);
    // Below and right of the pointer's tip, as Qt's own tooltips sit.
    tool_tip_->setPosition(place(at, tool_tip_->size(), {2, 16}));
    tool_tip_->show();
}

void TrayPopups::hide_tool_tip() {
    if (tool_tip_) tool_tip_->hide();
}

bool TrayPopups::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu_.get()) return false;
    switch (event->type()) {
        case QEvent::Expose:
            // The pointer and keyboard are taken once the window is on the screen (a grab of a
            // window not yet mapped fails), so a press anywhere reaches it.
            if (menu_->isExposed()) {
                // Expose also arrives when a window stops being exposed, and then nothing must be
                // grabbed.
                menu_->setMouseGrabEnabled(true);
                menu_->setKeyboardGrabEnabled(true);
            }
            break;
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            // Positions are relative to the menu even for grabbed presses: with a menu 200 wide, x
            // from 0 to 199 is inside and -5 or 200 is outside. An outside press is consumed once
            // it has closed the menu.
            if (!QRect(QPoint(), menu_->size()).contains(press->position().toPoint())) {
                close_menu();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            close_menu();
            break;
        default:
            break;
    }
    return false;
}

void TrayPopups::chosen(const QString& id) {
    // Closed first, so the grabs are released before the handler runs, which may show another
    // window or end the tray.
    close_menu();
    if (chosen_) chosen_(id);
}

void TrayPopups::dismissed() { close_menu(); }

}  // namespace quorvane::app
