#include "app/x_tray_icon.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "app/tray_popups.hpp"

namespace quorvane::app {
namespace {

// The size Qt's own tray window starts at (GNOME's); the notification area gives the real one.
constexpr int start_size = 22;
// How long the pointer rests on the icon before the tooltip shows, as Qt's widgets wait.
constexpr int tool_tip_delay_ms = 700;

QPlatformNativeInterface* xcb_native() {
    if (QGuiApplication::platformName().compare(QLatin1String("xcb"), Qt::CaseInsensitive) != 0) return nullptr;
    return QGuiApplication::platformNativeInterface();
}

// The notification area's window, as Qt's xcb platform tracks it; none where there is none.
bool notification_area_present() {
    QPlatformNativeInterface* native = xcb_native();
    QScreen* screen = QGuiApplication::primaryScreen();
    return native != nullptr && screen != nullptr &&
           native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen) != nullptr;
}

xcb_connection_t* x_connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether the window got an alpha visual: the notification area offers one when it composites
// its icons (_NET_SYSTEM_TRAY_VISUAL), and the xcb platform gives it to the icon's window.
bool has_alpha_visual(xcb_connection_t* c, xcb_window_t window) {
    if (c == nullptr) return false;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return geometry && geometry->depth == 32;
}

class XTrayWindow : public QRasterWindow {
    Q_OBJECT
public:
    XTrayWindow(const QImage& image, const TrayHandlers& handlers)
        : image_(image), handlers_(handlers), popups_(handlers.engine, handlers.chosen) {
        // The xcb platform gives a window of this name the notification area's visual, docks it
        // as it is created and maps it once embedded.
        setObjectName(QStringLiteral("QSystemTrayIconSysWindow"));
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        resize(start_size, start_size);
        setMinimumSize(QSize(start_size, start_size));
        tip_timer_.setSingleShot(true);
        tip_timer_.setInterval(tool_tip_delay_ms);
        connect(&tip_timer_, &QTimer::timeout, this,
                [this] { popups_.show_tool_tip(tip_at_, QString::fromLatin1(tray_tool_tip)); });
        if (QObject* native = xcb_native()) {
            connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(area_changed(QScreen*)));
        }
        dock();
    }

    void set_image(const QImage& image) {
        image_ = image;
        update();
    }
    //! Off the desktop for good: a notification area that comes back later gets nothing.
    void take_off() {
        if (QObject* native = xcb_native()) disconnect(native, nullptr, this, nullptr);
        undock();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect area(QPoint(0, 0), size());
        QPainter painter(this);
        if (translucent_) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(area, Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            // Without an alpha visual the window shows its parent's background (parent-relative):
            // taken once before the first drawing and laid under the artwork ever after.
            if (background_.isNull() && screen() != nullptr)
                background_ = screen()->grabWindow(winId(), 0, 0, area.width(), area.height());
            painter.drawPixmap(QPoint(0, 0), background_);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, image_);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        hide_tip();
        if (handlers_.activated) handlers_.activated();
    }
    void mousePressEvent(QMouseEvent*) override { hide_tip(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) popups_.open_menu(event->globalPosition().toPoint());
    }
    // The tooltip shows once the pointer has rested on the icon a moment, as a widget's does.
    void mouseMoveEvent(QMouseEvent* event) override {
        tip_at_ = event->globalPosition().toPoint();
        if (!popups_.tool_tip() || !popups_.tool_tip()->isVisible()) tip_timer_.start();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Leave) hide_tip();
        return QRasterWindow::event(event);
    }

private Q_SLOTS:
    // The notification area came back (or went): dock again, or leave the icon hidden.
    void area_changed(QScreen*) {
        undock();
        if (notification_area_present()) dock();
    }

private:
    void dock() {
        background_ = QPixmap();
        create();
        xcb_connection_t* c = x_connection();
        const auto window = static_cast<xcb_window_t>(winId());
        translucent_ = has_alpha_visual(c, window);
        if (!translucent_ && c != nullptr) {
            // Without one the window shows its parent's background where it draws nothing.
            const std::uint32_t parent_relative = XCB_BACK_PIXMAP_PARENT_RELATIVE;
            xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &parent_relative);
        }
        show();
    }
    void undock() {
        hide_tip();
        popups_.close_menu();
        hide();
        // A notification area may shrink only when the icon's window is destroyed.
        destroy();
    }
    void hide_tip() {
        tip_timer_.stop();
        popups_.hide_tool_tip();
    }

    QImage image_;
    TrayHandlers handlers_;
    TrayPopups popups_;
    QTimer tip_timer_;
    QPoint tip_at_;
    QPixmap background_;
    bool translucent_ = false;
};

class XTrayIcon : public TrayPresence {
public:
    XTrayIcon(const QImage& image, const TrayHandlers& handlers) : window_(image, handlers) {}
    ~XTrayIcon() override { hide(); }

    void set_image(const QImage& image) override { window_.set_image(image); }
    void hide() override {
        if (!shown_) return;
        shown_ = false;
        window_.take_off();
    }
    bool visible() const override { return shown_; }

private:
    XTrayWindow window_;
    bool shown_ = true;
};

}  // namespace

std::unique_ptr<TrayPresence> x_tray_icon(const QImage& image, const TrayHandlers& handlers) {
    if (!notification_area_present()) return nullptr;
    return std::make_unique<XTrayIcon>(image, handlers);
}

}  // namespace quorvane::app

#include "x_tray_icon.moc"
