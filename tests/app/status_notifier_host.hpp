#pragma once
// A desktop panel's side of the StatusNotifier protocol on a private session bus: a watcher that
// has a host and takes the items' registrations, and the calls a host makes to an item and its
// menu. The watcher answers from a thread of its own: Qt's tray asks it with blocking calls.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QStringList>

#include <map>

#include "tray_reports.hpp"

namespace quorvane::testing {

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool host_registered() const { return true; }
    int protocol_version() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        QMutexLocker lock(&mutex_);
        // An item names its bus service, or only its path on the caller's connection.
        items_.push_back(service.startsWith(QLatin1Char('/')) ? message.service() : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex mutex_;
    QStringList items_;
};

//! Sends `call` from the host's side and runs the loop until it is answered.
inline QDBusMessage host_call(const QDBusConnection& bus, const QDBusMessage& call) {
    QDBusPendingCall pending = bus.asyncCall(call);
    wait_for([&] { return pending.isFinished(); });
    return pending.reply();
}

//! The ids of the menu's items by their labels, from the menu's layout (dbusmenu's GetLayout).
inline std::map<QString, int> menu_ids(const QDBusConnection& bus, const QString& service) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/MenuBar"),
                                                       QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = host_call(bus, call);
    std::map<QString, int> ids;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return ids;
    const auto layout = reply.arguments()[1].value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const auto entry = child.variant().value<QDBusArgument>();
        entry.beginStructure();
        entry >> id >> properties;
        entry.endStructure();
        ids[properties.value(QStringLiteral("label")).toString()] = id;
    }
    layout.endArray();
    layout.endStructure();
    return ids;
}

//! The host's click on the item (Activate) and on one of its menu's entries.
inline QDBusMessage activate_item(const QDBusConnection& bus, const QString& item) {
    QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
    activate << 10 << 10;
    return host_call(bus, activate);
}
inline QDBusMessage click_menu_entry(const QDBusConnection& bus, const QString& item, int id) {
    QDBusMessage event = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    return host_call(bus, event);
}

}  // namespace quorvane::testing
