#pragma once
// The X road of the tray icon, where the X display has a notification area
// ("_NET_SYSTEM_TRAY_S<screen>" owned) and the session bus no StatusNotifier host: a window of the
// icon's own, docked there by the freedesktop system tray protocol (XEmbed), as Qt's xcb platform
// docks QSystemTrayIcon's. A double click asks for the window, a right click opens the menu, and
// the tooltip shows while the pointer rests on it (tray_popups.hpp).
#include <memory>

#include "app/tray_presence.hpp"

class QWindow;

namespace quorvane::app {

//! The docked icon with `image`; null where there is no X notification area.
std::unique_ptr<TrayPresence> x_tray_icon(const QImage& image, const TrayHandlers& handlers);

}  // namespace quorvane::app
