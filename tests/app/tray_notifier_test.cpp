// The tray icon on a desktop whose session bus has a StatusNotifier host: the icon is a
// StatusNotifierItem that registers with the watcher, the host's activation brings the window
// back and its menu's "Quit" ends the icon. Run under dbus-run-session.
#include "app/tray_icon.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "util/log.hpp"
#include "status_notifier_host.hpp"
#include "tray_reports.hpp"
#include "x_desktop.hpp"

using quorvane::app::TrayIcon;
using quorvane::app::TrayReport;
using Kind = TrayReport::Kind;
using Reports = quorvane::testing::TrayReports;
using quorvane::testing::wait_for;

using quorvane::testing::host_call;
using quorvane::testing::menu_ids;
using quorvane::testing::Watcher;

TEST(TrayIconOnAStatusNotifierDesktop, RegistersWithTheWatcherAndAnswersTheHost) {
    QThread thread;
    Watcher watcher;
    QDBusConnection host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("panel"));
    ASSERT_TRUE(host.isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                        QDBusConnection::ExportAllSignals));
    watcher.moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    quorvane::log::Capture log;
    Reports reports;
    {
        TrayIcon tray(reports.sender(), [] { return false; });
        EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});
        EXPECT_EQ(tray.road(), quorvane::app::TrayRoad::StatusNotifier);
        EXPECT_TRUE(tray.visible());
        EXPECT_EQ(log.text(),
                  "[tray] thread started\n[tray] menu built OK\n[tray] icon bitmaps built OK\n[tray] tray icon built\n"
                  "[tray] Ready sent, entering message loop\n");
        ASSERT_TRUE(wait_for([&] { return !watcher.items().isEmpty(); }));
        const QString item = watcher.items().front();

        // What the host reads of the item: its tooltip's title, (icon name, pixmaps, title, text).
        QDBusMessage get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
        const QDBusMessage tool_tip = host_call(host, get);
        ASSERT_EQ(tool_tip.type(), QDBusMessage::ReplyMessage) << tool_tip.errorMessage().toStdString();
        const auto tip = tool_tip.arguments()[0].value<QDBusVariant>().variant().value<QDBusArgument>();
        QString icon_name, title, text;
        tip.beginStructure();
        tip >> icon_name;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        EXPECT_EQ(title, "Quorvane");

        // A click on the item (the host's Activate) asks for the window.
        QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        activate << 10 << 10;
        host_call(host, activate);
        ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 2; }));
        EXPECT_EQ(reports.kinds.back(), Kind::Show);

        // The host draws the menu from its layout: the two items, and a click on "Quit" ends the icon.
        const auto ids = menu_ids(host, item);
        ASSERT_EQ(ids.size(), 2u);
        ASSERT_TRUE(ids.contains("Show Quorvane") && ids.contains("Quit"));
        EXPECT_LT(ids.at("Show Quorvane"), ids.at("Quit"));
        QDBusMessage event = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        event << ids.at("Quit") << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
        host_call(host, event);
        ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 3; }));
        EXPECT_EQ(reports.kinds.back(), Kind::Quit);
        EXPECT_FALSE(tray.running());
        EXPECT_FALSE(tray.visible());
    }
    host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    thread.quit();
    thread.wait();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's platform tray comes with the X platform's theme; this display has no notification
    // area of its own, so only the bus can carry the icon.
    quorvane::testing::XServer x;
    if (!x.started()) {
        std::fprintf(stderr, "no X server could be started (Xvfb)\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

