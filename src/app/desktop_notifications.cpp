#include "app/desktop_notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <atomic>

namespace quorvane::app {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// Until the service says otherwise it is taken to read markup, so bodies are escaped.
std::atomic<bool> reads_markup{true};

QDBusMessage method(const QString& name) {
    return QDBusMessage::createMethodCall(service, path, service, name);
}

}  // namespace

void ask_notification_capabilities() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(method(QStringLiteral("GetCapabilities"))),
                                                QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QStringList> reply = *w;
        if (!reply.isError()) reads_markup = reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
    });
}

QString notification_body(const std::string& body, bool service_reads_markup) {
    const QString text = QString::fromStdString(body);
    return service_reads_markup ? text.toHtmlEscaped() : text;
}

bool send_desktop_notification(const platform::DesktopNotification& n) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = method(QStringLiteral("Notify"));
    call << QString::fromStdString(n.app_name) << 0u << QString() << QString::fromStdString(n.summary)
         << notification_body(n.body, reads_markup.load()) << QStringList() << QVariantMap() << -1;
    // The answer (an id, or an error when no service runs) is not waited for.
    bus.asyncCall(call);
    return true;
}

void install_desktop_notifications() {
    platform::set_notification_sink([](platform::DesktopNotification n) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;
        QMetaObject::invokeMethod(
            app, [n = std::move(n)] { send_desktop_notification(n); }, Qt::QueuedConnection);
    });
}

}  // namespace quorvane::app
