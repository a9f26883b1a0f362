// The tray icon on an X desktop whose notification area has a host: the icon docks there, shows
// its artwork and the unread one while something waits, opens its own menu on a right click and
// reports what the user does.
#include "app/tray_icon.hpp"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tray_reports.hpp"
#include "x_desktop.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

using quorvane::app::TrayIcon;
using quorvane::app::TrayReport;
using Kind = TrayReport::Kind;
using Reports = quorvane::testing::TrayReports;
using quorvane::testing::wait_for;

namespace {

quorvane::testing::TrayHost* host = nullptr;

// The window the host docked for the newest icon.
std::optional<xcb_window_t> dock_after(std::size_t before) {
    if (!wait_for([&] { return host->docked().size() > before; })) return std::nullopt;
    return host->docked().back();
}

// What the host sees in the docked icon matches `artwork` (opaque, scaled to the host's 32 x 32).
bool shows(xcb_window_t icon, const QImage& artwork) {
    const auto picture = host->picture(icon);
    if (picture.width != artwork.width() || picture.height != artwork.height()) return false;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.pixels[std::size_t(y * picture.width + x)] != (artwork.pixel(x, y) & 0xFFFFFF)) return false;
        }
    }
    return true;
}

// A window of the program's by its object name, while it is shown.
QQuickWindow* shown_window(const char* name) {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == QLatin1String(name) && w->isVisible() && w->isExposed()) return qobject_cast<QQuickWindow*>(w);
    }
    return nullptr;
}

QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (item == nullptr) return nullptr;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* deeper = find_item(child, name)) return deeper;
    }
    return nullptr;
}

// Right-clicks the icon and gives the menu that opens.
QQuickWindow* open_menu(xcb_window_t icon) {
    host->click(icon, 3);
    return wait_for([] { return shown_window("TrayMenu") != nullptr; }) ? shown_window("TrayMenu") : nullptr;
}

// Clicks the menu's entry `id` the way the X server would report the pointer's click.
void click_entry(QQuickWindow* menu, const char* id) {
    QQuickItem* entry = find_item(menu->contentItem(), QStringLiteral("TrayMenuEntry_") + QLatin1String(id));
    ASSERT_NE(entry, nullptr) << id;
    const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
    host->click(static_cast<xcb_window_t>(menu->winId()), 1, static_cast<std::int16_t>(centre.x()),
                static_cast<std::int16_t>(centre.y()));
}

}  // namespace

TEST(TrayIconOnADesktop, DocksShowsItsArtworkAndTheUnreadOneWhileSomethingWaits) {
    const std::size_t before = host->docked().size();
    Reports reports;
    bool unread = false;
    TrayIcon tray(reports.sender(), [&] { return unread; });
    EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});
    ASSERT_TRUE(tray.running());
    EXPECT_EQ(tray.road(), quorvane::app::TrayRoad::XEmbed);
    EXPECT_TRUE(tray.visible());
    const auto docked = dock_after(before);
    ASSERT_TRUE(docked.has_value());
    EXPECT_TRUE(wait_for([&] { return shows(*docked, tray.normal_image()); }));
    EXPECT_EQ(host->docked().size(), before + 1);  // one icon, docked once

    // The unread flag is read when a snapshot was applied (the window's bridge calls the pass);
    // nothing reads it on a timer meanwhile.
    for (bool flag : {true, false, true}) {
        unread = flag;
        QCoreApplication::processEvents();
        EXPECT_NE(tray.showing_unread(), flag);
        tray.poll();
        ASSERT_TRUE(wait_for([&] { return tray.showing_unread() == flag; })) << flag;
        EXPECT_TRUE(wait_for([&] { return shows(*docked, flag ? tray.unread_image() : tray.normal_image()); })) << flag;
    }
    EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});  // the swaps report nothing

    // The pointer resting on the icon shows its tooltip; a click takes it away.
    host->hover(*docked);
    ASSERT_TRUE(wait_for([] { return shown_window("TrayToolTip") != nullptr; }));
    QQuickItem* text = find_item(shown_window("TrayToolTip")->contentItem(), QStringLiteral("TrayToolTipText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), "Quorvane");
    host->click(*docked, 1);
    EXPECT_TRUE(wait_for([] { return shown_window("TrayToolTip") == nullptr; }));
}

// A panel in the screen's bottom-right corner: the menu's first opening, as every later one,
// stands wholly on the screen, above and left of the pointer.
TEST(TrayIconOnADesktop, TheMenuOpensOnTheScreenFromAnIconInACorner) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    host->move_to(static_cast<std::int16_t>(screen.right() + 1 - 32), static_cast<std::int16_t>(screen.bottom() + 1 - 32));
    struct Back {
        ~Back() { host->move_to(0, 0); }
    } back;
    const std::size_t before = host->docked().size();
    Reports reports;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    TrayIcon tray(reports.sender(), [] { return false; }, quorvane::app::embedded_artwork(), &engine);
    const auto docked = dock_after(before);
    ASSERT_TRUE(docked.has_value());
    for (int opening = 1; opening <= 2; ++opening) {
        QQuickWindow* menu = open_menu(*docked);
        ASSERT_NE(menu, nullptr) << opening;
        ASSERT_TRUE(wait_for([&] { return menu->width() > 32 && menu->height() > 32; })) << opening;
        EXPECT_TRUE(screen.contains(menu->geometry())) << "opening " << opening << ": the menu at " << menu->x() << ","
                                                        << menu->y() << " " << menu->width() << "x" << menu->height();
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(wait_for([] { return shown_window("TrayMenu") == nullptr; })) << opening;
    }
}

TEST(TrayIconOnADesktop, ShowComesFromTheMenuAndADoubleClickAndQuitEndsTheIcon) {
    const std::size_t before = host->docked().size();
    Reports reports;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    TrayIcon tray(reports.sender(), [] { return false; }, quorvane::app::embedded_artwork(), &engine);
    const auto docked = dock_after(before);
    ASSERT_TRUE(docked.has_value());

    // A right click opens the menu; a click on "Show Quorvane" asks for the window and closes it.
    QQuickWindow* menu = open_menu(*docked);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});  // opening it reports nothing
    click_entry(menu, "show");
    ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 2; }));
    EXPECT_EQ(reports.kinds.back(), Kind::Show);
    EXPECT_TRUE(wait_for([] { return shown_window("TrayMenu") == nullptr; }));

    host->double_click(*docked);
    ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 3; }));
    EXPECT_EQ(reports.kinds.back(), Kind::Show);

    // Escape and a click outside close the menu without a choice.
    menu = open_menu(*docked);
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(wait_for([] { return shown_window("TrayMenu") == nullptr; }));
    menu = open_menu(*docked);
    ASSERT_NE(menu, nullptr);
    host->click(static_cast<xcb_window_t>(menu->winId()), 1, -20, -20);
    EXPECT_TRUE(wait_for([] { return shown_window("TrayMenu") == nullptr; }));
    EXPECT_EQ(reports.kinds.size(), 3u);

    // By the keyboard: Down to "Quit", Up and Down again, Return. Quit ends the icon.
    menu = open_menu(*docked);
    ASSERT_NE(menu, nullptr);
    for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) QTest::keyClick(menu, key);
    EXPECT_EQ(menu->property("current").toInt(), 1);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 4; }));
    EXPECT_EQ(reports.kinds.back(), Kind::Quit);
    EXPECT_FALSE(tray.running());
    EXPECT_FALSE(tray.visible());
    EXPECT_TRUE(wait_for([&] { return !host->mapped(*docked); }));

    // An ended icon reports nothing more, whatever the user does.
    tray.menu_chosen(QStringLiteral("show"));
    tray.double_clicked();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reports.kinds.size(), 4u);
}

TEST(TrayIconOnADesktop, AListenerThatIsGoneEndsTheIcon) {
    // Gone before Ready: the icon goes away at once and polls nothing.
    Reports gone;
    gone.listening = false;
    bool asked = false;
    TrayIcon early(gone.sender(), [&] { return asked = true; });
    EXPECT_FALSE(early.running());
    EXPECT_FALSE(early.visible());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_FALSE(asked);

    // Gone later: the next "Show" finds nobody and ends the icon.
    const std::size_t before = host->docked().size();
    Reports later;
    TrayIcon tray(later.sender(), [] { return false; });
    ASSERT_TRUE(tray.running());
    const auto docked = dock_after(before);
    ASSERT_TRUE(docked.has_value());
    later.listening = false;
    host->double_click(*docked);
    EXPECT_TRUE(wait_for([&] { return !tray.running(); }));
    EXPECT_FALSE(tray.visible());
    EXPECT_EQ(later.kinds, std::vector{Kind::Ready});
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A desktop of the program's own: an X server and a host for the notification area, both up
    // before the application looks for them. No session bus: the icon takes the X road. The bus
    // address names nowhere, for without one libdbus starts a bus of its own through this X
    // display (dbus-launch), and its autolaunch loses what it read.
    quorvane::testing::XServer x;
    if (!x.started()) {
        std::fprintf(stderr, "no X server could be started (Xvfb)\n");
        return 1;
    }
    quorvane::testing::TrayHost tray_host(x.display());
    if (!tray_host.holding()) {
        std::fprintf(stderr, "the notification area could not be taken\n");
        return 1;
    }
    host = &tray_host;
    qputenv("DISPLAY", x.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvane-no-session-bus");
    // The software scene graph: the menu and tooltip windows need no OpenGL on the virtual display.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
