// Desktop notifications on a private session bus: a stand-in Notifications service records what
// it is sent. Run under dbus-run-session.
#include "app/desktop_notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "notification_service.hpp"

namespace q = quorvane;
using q::testing::NotificationService;

namespace {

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

    NotificationService service(true);
    ASSERT_TRUE(service.registered_on(bus));
    q::app::install_desktop_notifications();
    q::app::ask_notification_capabilities();

    // The network thread only queues it; the UI thread sends it.
    std::thread network([] { q::platform::show_desktop_notification("Friend request", "<b>Bob</b> (@bob): hi & bye"); });
    network.join();
    ASSERT_TRUE(pump_until([&] { return !service.shown().empty(); }));
    const auto args = service.shown().front();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Quorvane");
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[3].toString(), "Friend request");
    // Another user's name and note cannot bring markup into the notification.
    EXPECT_EQ(args[4].toString(), "&lt;b&gt;Bob&lt;/b&gt; (@bob): hi &amp; bye");
    EXPECT_EQ(args[7].toInt(), -1);
    q::platform::set_notification_sink({});
    NotificationService::unregister(bus);
}

// Each notification names the program as the desktop knows it (name, icon, desktop entry) and
// offers the click; a click on one of ours (and only ours) asks for the window and what the
// notification opens.
TEST(DesktopNotifications, CarryTheProgramSNameAndIconAndAClickOpensWhatTheyTellOf) {
    notify_app();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
    NotificationService service;
    ASSERT_TRUE(service.registered_on(bus));
    std::vector<q::platform::NotificationTarget> activated;
    q::app::install_desktop_notifications([&](q::platform::NotificationTarget opens) { activated.push_back(std::move(opens)); });

    const q::platform::NotificationTarget channel{"conv-general", "srv-alpha"};
    const q::platform::NotificationTarget requests{.friend_requests = true};
    std::thread([&] {
        q::platform::show_desktop_notification("Quorvane", "New message \u00b7 Crew", {"conv-crew"});
        q::platform::show_desktop_notification("Friend request", "Bob (@bob) wants to add you as a friend", requests);
        q::platform::show_desktop_notification("bob mentioned you", "@ann look", channel);
    }).join();
    ASSERT_TRUE(pump_until([&] { return service.shown().size() == 3; }));
    for (const auto& args : service.shown()) {
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args[0].toString(), "Quorvane");
        EXPECT_EQ(args[2].toString(), "quorvane");  // the icon's name in the theme
        EXPECT_TRUE(args[5].toStringList().contains("default"));
        EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value("desktop-entry").toString(), "quorvane");
    }
    // The service has answered with ids 1 to 3 by now; another program's 99 is not ours.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    NotificationService::click(bus, 99);
    NotificationService::click(bus, 1, "other");
    NotificationService::click(bus, 2);
    NotificationService::click(bus, 3);
    NotificationService::click(bus, 1);
    ASSERT_TRUE(pump_until([&] { return activated.size() == 3; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(activated, (std::vector<q::platform::NotificationTarget>{requests, channel, {"conv-crew"}}));
    q::platform::set_notification_sink({});
    NotificationService::unregister(bus);
}

// A notification shown with a tag is taken back by it (CloseNotification with the service's id),
// also one withdrawn before the service gave its id; the others stay.
TEST(DesktopNotifications, AreTakenBackByTheirTag) {
    notify_app();
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
    NotificationService service;
    ASSERT_TRUE(service.registered_on(bus));
    q::app::install_desktop_notifications();
    std::thread([] {
        q::platform::show_desktop_notification("Quorvane", "New message \u00b7 Crew", {"conv-crew"});
        q::platform::show_desktop_notification("Incoming call", "bob is calling you", {}, "call");
    }).join();
    ASSERT_TRUE(pump_until([&] { return service.shown().size() == 2; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::thread([] { q::platform::withdraw_desktop_notifications("call"); }).join();
    ASSERT_TRUE(pump_until([&] { return !service.withdrawn().empty(); }));
    EXPECT_EQ(service.withdrawn(), std::vector<uint>{2});
    // Withdrawn at once, before the service answered with its id 3: closed once the id comes.
    std::thread([] {
        q::platform::show_desktop_notification("Incoming call", "cleo is calling you", {}, "call");
        q::platform::withdraw_desktop_notifications("call");
    }).join();
    ASSERT_TRUE(pump_until([&] { return service.withdrawn().size() == 2; }));
    EXPECT_EQ(service.withdrawn(), (std::vector<uint>{2, 3}));
    // Nothing of that tag is left to take back.
    std::thread([] { q::platform::withdraw_desktop_notifications("call"); }).join();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(service.withdrawn().size(), 2u);
    q::platform::set_notification_sink({});
    NotificationService::unregister(bus);
}

TEST(DesktopNotifications, TheBodyIsEscapedOnlyForAServiceThatReadsMarkup) {
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", true), "a &lt;i&gt;b&lt;/i&gt; &amp; c");
    EXPECT_EQ(q::app::notification_body("a <i>b</i> & c", false), "a <i>b</i> & c");
}
