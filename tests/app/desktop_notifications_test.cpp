// Desktop notifications on a private session bus: a stand-in Notifications service records what
// it is sent. Run under dbus-run-session.
#include "app/desktop_notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>

#include <chrono>
#include <optional>
#include <string>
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
            bus.send(m.createReply(QVariant::fromValue(next_id++)));
            return true;
        }
        return false;
    }
    //! What the service says when the user clicks notification `id` (its action `key`).
    static void click(const QDBusConnection& bus, uint id, const QString& key) {
        QDBusMessage invoked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        invoked << id << key;
        bus.send(invoked);
    }
    std::vector<QList<QVariant>> received;
    uint next_id = 7;
};

QCoreApplication& notify_app() {
    static int argc = 1;
    static char name[] = "desktop_notifications_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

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
    notify_app();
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
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// Each notification names the program as the desktop knows it (name, icon, desktop entry) and
// offers the click; a click on one of ours (and only ours) asks for the window and the
// conversation it tells of.
TEST(DesktopNotifications, CarryTheProgramSNameAndIconAndAClickOpensTheirConversation) {
    notify_app();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
    FakeNotifications fake;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &fake));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    std::vector<std::optional<std::string>> activated;
    q::app::install_desktop_notifications([&](std::optional<std::string> c) { activated.push_back(std::move(c)); });

    std::thread([] {
        q::platform::show_desktop_notification("Quorvane", "New message \u00b7 Crew", "conv-crew");
        q::platform::show_desktop_notification("Friend request", "Bob (@bob) wants to add you as a friend");
    }).join();
    ASSERT_TRUE(pump_until([&] { return fake.received.size() == 2; }));
    for (const auto& args : fake.received) {
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args[0].toString(), "Quorvane");
        EXPECT_EQ(args[2].toString(), "quorvane");  // the icon's name in the theme
        EXPECT_TRUE(args[5].toStringList().contains("default"));
        EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value("desktop-entry").toString(), "quorvane");
    }
    // The service has answered with ids 7 and 8 by now; another program's 99 is not ours.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FakeNotifications::click(bus, 99, "default");
    FakeNotifications::click(bus, 7, "other");
    FakeNotifications::click(bus, 8, "default");
    FakeNotifications::click(bus, 7, "default");
    ASSERT_TRUE(pump_until([&] { return activated.size() == 2; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(activated, (std::vector<std::optional<std::string>>{std::nullopt, "conv-crew"}));
    q::platform::set_notification_sink({});
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

TEST(DesktopNotifications, TheBodyIsEscapedOnlyForAServiceThatReadsMarkup) {
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", true), "a &lt;i&gt;b&lt;/i&gt; &amp; c");
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", false), "a <i>b</i> & c");
}
