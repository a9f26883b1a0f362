#pragma once
// The D-Bus road of the tray icon: a StatusNotifierItem with its menu over com.canonical.dbusmenu,
// as Qt's platform theme offers it where a StatusNotifierWatcher with a host is on the session
// bus (KDE, GNOME with the AppIndicator extension, XFCE and others). It is the tray that
// QSystemTrayIcon takes on such desktops, without its widgets.
#include <memory>

#include "app/tray_presence.hpp"

namespace quorvane::app {

//! The icon with `image`, the tooltip and the menu, registered with the watcher; null where the
//! session has no StatusNotifier host (then nothing was registered).
std::unique_ptr<TrayPresence> status_notifier_icon(const QImage& image, const TrayHandlers& handlers);

}  // namespace quorvane::app
