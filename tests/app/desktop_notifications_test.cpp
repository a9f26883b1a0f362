// Desktop notifications on a private session bus: a stand-in Notifications service records what
// it is sent. Run under dbus-run-session.
#include "app/desktop_notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace q = quorvane;

namespace {

class FakeNotifications : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() == QStringLiteral("GetCapabilities")) {
            bus.send(m.createReply(QVariant::fromValue(QStringList{"body", "body-markup"})));
            return true;
        }
        if (m.member() == QStringLiteral("Notify")) {
            received.push_back(m.arguments());
            bus.send(m.createReply(QVariant::fromValue(7u)));
            return true;
        }
        return false;
    }
    std::vector<QList<QVariant>> received;
};

// Runs the Qt event loop until `done` holds or a generous limit passes.
template <class F>
bool pump_until(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

}  // namespace

TEST(DesktopNotifications, GoToTheServiceFromAnyThreadAndFailQuietlyWithoutIt) {
    int argc = 1;
    char name[] = "desktop_notifications_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";

    // No service on the bus: the call is handed over and nothing fails.
    EXPECT_TRUE(q::app::send_desktop_notification({"Quorvane", "Friend request", "nobody listens"}));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    FakeNotifications fake;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    q::app::install_desktop_notifications();
    q::app::ask_notification_capabilities();

    // The network thread only queues it; the UI thread sends it.
    std::thread network([] { q::platform::show_desktop_notification("Friend request", "<b>Bob</b> (@bob): hi & bye"); });
    network.join();
    ASSERT_TRUE(pump_until([&] { return !fake.received.empty(); }));
    const auto& args = fake.received.front();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Quorvane");
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[3].toString(), "Friend request");
    // Another user's name and note cannot bring markup into the notification.
    EXPECT_EQ(args[4].toString(), "&lt;b&gt;Bob&lt;/b&gt; (@bob): hi &amp; bye");
    EXPECT_EQ(args[7].toInt(), -1);
    q::platform::set_notification_sink({});
}

TEST(DesktopNotifications, TheBodyIsEscapedOnlyForAServiceThatReadsMarkup) {
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", true), "a &lt;i&gt;b&lt;/i&gt; &amp; c");
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", false), "a <i>b</i> & c");
}
