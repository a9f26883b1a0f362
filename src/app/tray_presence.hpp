#pragma once
// What the tray icon is on the desktop, whichever road the desktop offers: a StatusNotifierItem
// over D-Bus (status_notifier_icon.hpp) or an icon window docked in the X notification area
// (x_tray_icon.hpp). Both live on the UI thread and tell the tray what the user did.
#include <functional>
#include <span>

#include <QImage>
#include <QString>

class QQmlEngine;

namespace quorvane::app {

//! One item of the tray's menu: its id and label.
struct TrayMenuItem {
    const char* id;
    const char* label;
};
//! The menu, in order: "show" ("Show Quorvane") and "quit" ("Quit"); both always enabled.
std::span<const TrayMenuItem> tray_menu_items();

//! The tooltip of the icon.
inline constexpr const char* tray_tool_tip = "Quorvane";

//! What the user did with the icon: asked for the window (a double click, or a D-Bus host's
//! activation) or chose a menu item, by its id.
struct TrayHandlers {
    std::function<void()> activated;
    std::function<void(const QString& id)> chosen;
    //! The engine the X road's menu and tooltip are made in (its own when null).
    QQmlEngine* engine = nullptr;
};

class TrayPresence {
public:
    virtual ~TrayPresence() = default;
    //! Shows another image (32 x 32) in the icon's place.
    virtual void set_image(const QImage& image) = 0;
    //! Takes the icon off the desktop for good.
    virtual void hide() = 0;
    virtual bool visible() const = 0;
};

}  // namespace quorvane::app
