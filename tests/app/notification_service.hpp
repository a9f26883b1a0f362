#pragma once
// The desktop's notification service on a private session bus, for the tests: it records what it
// is asked to show and to close, answers with ids 1, 2, ... in order, and says what the desktop
// says when the user clicks one of them.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <vector>

namespace quorvane::testing {

class NotificationService : public QDBusVirtualObject {
public:
    //! Whether the service reads markup in the bodies (its capabilities say so).
    explicit NotificationService(bool reads_markup = false) : reads_markup_(reads_markup) {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() == QStringLiteral("GetCapabilities")) {
            QStringList capabilities{"body", "actions"};
            if (reads_markup_) capabilities.push_back("body-markup");
            bus.send(m.createReply(QVariant::fromValue(capabilities)));
            return true;
        }
        if (m.member() == QStringLiteral("CloseNotification")) {
            {
                QMutexLocker lock(&mutex_);
                withdrawn_.push_back(m.arguments().value(0).toUInt());
            }
            bus.send(m.createReply());
            // As the desktop does: the notification closed, by the program's call (reason 3).
            QDBusMessage gone = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                           QStringLiteral("org.freedesktop.Notifications"),
                                                           QStringLiteral("NotificationClosed"));
            gone << m.arguments().value(0).toUInt() << 3u;
            bus.send(gone);
            return true;
        }
        if (m.member() == QStringLiteral("Notify")) {
            QMutexLocker lock(&mutex_);
            shown_.push_back(m.arguments());
            bus.send(m.createReply(QVariant::fromValue(static_cast<uint>(shown_.size()))));
            return true;
        }
        return false;
    }
    //! The Notify calls' arguments, in order: notification n has the id n + 1.
    std::vector<QList<QVariant>> shown() const {
        QMutexLocker lock(&mutex_);
        return shown_;
    }
    //! The ids the program closed (CloseNotification), in order.
    std::vector<uint> withdrawn() const {
        QMutexLocker lock(&mutex_);
        return withdrawn_;
    }
    //! What the service says when the user clicks notification `id` (its action `key`).
    static void click(const QDBusConnection& bus, uint id, const QString& key = QStringLiteral("default")) {
        QDBusMessage invoked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        invoked << id << key;
        bus.send(invoked);
    }
    //! Takes the service's name on `bus` while it lives.
    bool registered_on(QDBusConnection& bus) {
        return bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    static void unregister(QDBusConnection& bus) {
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

private:
    bool reads_markup_;
    mutable QMutex mutex_;
    std::vector<QList<QVariant>> shown_;
    std::vector<uint> withdrawn_;
};

}  // namespace quorvane::testing
