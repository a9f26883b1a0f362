#pragma once
// The notification-area icon: "Show Quorvane" and "Quit" in its menu, a double click to bring the
// window back, and the unread artwork while something waits to be read. It lives on the UI
// thread and reports what happens through `send`. It takes the road QSystemTrayIcon would, without
// widgets: a StatusNotifierItem where the session bus has a host (status_notifier_icon.hpp), else
// an icon docked in the X notification area (x_tray_icon.hpp). Set-up runs once: where the
// desktop has neither it reports `Failed` and the client goes on without it.
#include <functional>
#include <memory>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QObject>

#include "app/tray_presence.hpp"
#include "state/msg/window.hpp"

class QQmlEngine;

namespace quorvane::app {

//! What the tray reports: the icon is up, it could not be set up (with the reason), or the user
//! asked for the window or to quit.
struct TrayReport {
    enum class Kind { Ready, Failed, Show, Quit };
    Kind kind = Kind::Ready;
    tray_event::Failed failure{};  // why, for `Failed`
};

//! Hands a report on; false when nobody listens any more.
using TraySend = std::function<bool(TrayReport)>;
//! The unread flag of the last snapshot; read on the UI thread at each pass.
using UnreadFlag = std::function<bool()>;

//! The two pieces of artwork as PNG files: the normal icon and the unread one.
struct TrayArtwork {
    QByteArray normal;
    QByteArray unread;
};
//! The artwork compiled into the program.
TrayArtwork embedded_artwork();

//! A PNG made ready for the tray: decoded, 8-bit RGBA, 32 x 32 with smooth scaling; a null image
//! when it cannot be decoded.
QImage prepare_tray_image(const QByteArray& png);
//! The stand-in for artwork that fails: a green square with a 3-pixel transparent border.
QImage fallback_tray_image();

//! Both pieces of artwork made ready (`prepare_tray_image`), null where one fails. Any thread may
//! do it: decoding the two large pictures is most of the tray's set-up.
struct TrayImages {
    QImage normal;
    QImage unread;
};
TrayImages prepare_tray_images(const TrayArtwork& artwork);

//! The road the icon took on this desktop.
enum class TrayRoad { None, StatusNotifier, XEmbed };

class TrayIcon : public QObject {
public:
    //! Builds the menu, the icons and the icon itself and reports `Ready` or `Failed`. The X
    //! road's menu and tooltip are made in `engine` (one of their own when null).
    TrayIcon(TraySend send, UnreadFlag unread, TrayArtwork artwork = embedded_artwork(), QQmlEngine* engine = nullptr);
    //! The same with the artwork already prepared (on another thread).
    TrayIcon(TraySend send, UnreadFlag unread, TrayImages images, QQmlEngine* engine);
    ~TrayIcon() override;

    //! Whether the icon is up and reporting; false after a failure, "Quit" or a gone listener.
    bool running() const { return running_; }
    //! Whether the unread artwork is the one shown.
    bool showing_unread() const { return showing_unread_; }
    //! The two icons as prepared (32 x 32).
    const QImage& normal_image() const { return normal_; }
    const QImage& unread_image() const { return unread_image_; }
    //! The road taken; `None` where the desktop has no tray host.
    TrayRoad road() const { return road_; }
    //! Whether the icon is on the desktop.
    bool visible() const { return presence_ && presence_->visible(); }

    //! One pass of the unread check: run when the icon comes up and whenever a snapshot was
    //! applied, never on a timer, so an idle client's tray wakes nothing.
    void poll();
    //! A menu item was chosen, by its id.
    void menu_chosen(const QString& id);
    //! The icon was double-clicked.
    void double_clicked();

private:
    TrayIcon(TraySend send, UnreadFlag unread, const std::function<TrayImages()>& images, QQmlEngine* engine);
    void set_up(TrayImages images);
    void fail(tray_event::Failed failure);
    void stop();
    bool report(TrayReport r);

    TraySend send_;
    UnreadFlag unread_;
    QQmlEngine* engine_;
    std::unique_ptr<TrayPresence> presence_;
    TrayRoad road_ = TrayRoad::None;
    QImage normal_;
    QImage unread_image_;
    bool running_ = false;
    bool showing_unread_ = false;
};

}  // namespace quorvane::app
