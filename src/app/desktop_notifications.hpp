#pragma once
// Desktop notifications through the freedesktop Notifications service on the session bus. The
// network thread only queues a notification for the UI thread, which sends it without waiting
// for an answer; with no session bus or no service nothing is shown and nothing fails. Each
// carries the program's name, icon and desktop entry, and a click on one (its default action)
// brings the window forward and opens what it tells of.
#include <functional>
#include <optional>
#include <string>

#include <QDBusMessage>
#include <QString>

#include "platform/desktop_notification.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::app {

//! The user activated one of the program's notifications: what it opens.
using NotificationActivated = std::function<void(platform::NotificationTarget opens)>;

//! Installs the notification sink of the platform layer; call once the Qt application exists.
//! `activated` runs on the UI thread.
void install_desktop_notifications(NotificationActivated activated = {});

//! Asks the service, without waiting, whether it reads markup in the body; until it answers
//! bodies are escaped. It connects to the session bus, which the first screen does not need.
void ask_notification_capabilities();

//! What a click on a notification asks of the loop: the window forward, then what it opens.
void open_notified(const AppSender& tx, platform::NotificationTarget opens);

//! The service's Notify call for one notification.
QDBusMessage notify_call(const platform::DesktopNotification& notification);

//! Sends one notification on the session bus (UI thread); gives whether it was handed to the bus.
bool send_desktop_notification(const platform::DesktopNotification& notification);

//! The body as the service is to read it: escaped when it reads markup, so a name or a note
//! from another user cannot bring links or images into the notification.
QString notification_body(const std::string& body, bool service_reads_markup);

}  // namespace quorvane::app
