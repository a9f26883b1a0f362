#include "app/desktop_notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "app/desktop_id.hpp"

namespace quorvane::app {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
// The action a click on the notification itself invokes.
const QString default_action = QStringLiteral("default");

// Until the service says otherwise it is taken to read markup, so bodies are escaped.
std::atomic<bool> reads_markup{true};

QDBusMessage method(const QString& name) {
    return QDBusMessage::createMethodCall(service, path, service, name);
}

// The notifications the service showed for us, by its ids, until it closes them; the service's
// signals reach every program on the bus, so only these ids are ours.
class Shown : public QObject {
    Q_OBJECT
public:
    explicit Shown(NotificationActivated activated) : QObject(QCoreApplication::instance()), activated_(std::move(activated)) {}

    void send(const platform::DesktopNotification& n) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        if (n.withdraw) return withdraw(bus, n.tag);
        if (!listening_) {
            listening_ = true;
            bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this, SLOT(invoked(uint, QString)));
            bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
        }
        const std::uint64_t asked = ++asked_;
        if (!n.tag.empty()) awaited_[asked] = n.tag;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify_call(n)), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, asked, opens = n.opens, tag = n.tag](QDBusPendingCallWatcher* w) {
                    QDBusPendingReply<uint> reply = *w;
                    // Withdrawn before the service gave its id: it goes as soon as it has one.
                    const bool withdrawn = !tag.empty() && !awaited_.contains(asked);
                    awaited_.erase(asked);
                    if (!reply.isError()) {
                        if (withdrawn)
                            close(QDBusConnection::sessionBus(), reply.value());
                        else
                            ids_[reply.value()] = Kept{opens, tag};
                    }
                    w->deleteLater();
                });
    }

private Q_SLOTS:
    void invoked(uint id, const QString& action) {
        const auto it = ids_.find(id);
        if (it == ids_.end() || action != default_action) return;
        if (activated_) activated_(it->second.opens);
    }
    void closed(uint id, uint) { ids_.erase(id); }

private:
    struct Kept {
        platform::NotificationTarget opens;
        std::string tag;
    };
    // The shown ones of `tag` are closed, and those still waiting for their id are marked so.
    void withdraw(const QDBusConnection& bus, const std::string& tag) {
        std::erase_if(awaited_, [&](const auto& a) { return a.second == tag; });
        for (auto it = ids_.begin(); it != ids_.end();) {
            if (it->second.tag != tag) {
                ++it;
                continue;
            }
            close(bus, it->first);
            it = ids_.erase(it);
        }
    }
    static void close(const QDBusConnection& bus, uint id) {
        QDBusMessage call = method(QStringLiteral("CloseNotification"));
        call << id;
        bus.asyncCall(call);
    }

    NotificationActivated activated_;
    bool listening_ = false;
    std::map<uint, Kept> ids_;
    //! The tagged ones whose id the service has not given yet, by their order of asking.
    std::map<std::uint64_t, std::string> awaited_;
    std::uint64_t asked_ = 0;
};

}  // namespace

void open_notified(const AppSender& tx, platform::NotificationTarget opens) {
    tx.send(ResultMsg{msg::TrayEventReceived{tray_event::Show{}}});
    tx.send(ConversationsMsg{msg::OpenNotificationTarget{std::move(opens)}});
}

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

QDBusMessage notify_call(const platform::DesktopNotification& n) {
    const QString id = QString::fromLatin1(desktop_id);
    // The desktop entry names the program to the service (its name, its icon, its settings).
    const QVariantMap hints{{QStringLiteral("desktop-entry"), id}};
    QDBusMessage call = method(QStringLiteral("Notify"));
    call << QString::fromStdString(n.app_name) << 0u << id << QString::fromStdString(n.summary)
         << notification_body(n.body, reads_markup.load()) << QStringList{default_action, QStringLiteral("Open")} << hints
         << -1;
    return call;
}

bool send_desktop_notification(const platform::DesktopNotification& n) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // The answer (an id, or an error when no service runs) is not waited for.
    bus.asyncCall(notify_call(n));
    return true;
}

void install_desktop_notifications(NotificationActivated activated) {
    // Lives as long as the application: a sink called after it is gone shows nothing.
    QPointer<Shown> shown = new Shown(std::move(activated));
    platform::set_notification_sink([shown](platform::DesktopNotification n) {
        if (Shown* s = shown.data())
            QMetaObject::invokeMethod(s, [s, n = std::move(n)] { s->send(n); }, Qt::QueuedConnection);
    });
}

}  // namespace quorvane::app

#include "desktop_notifications.moc"
