// The tray icon on an X desktop whose notification area has a host: the icon docks there, reports
// what the user does and wears the unread artwork while something waits.
#include "app/tray_icon.hpp"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "x_desktop.hpp"

using quorvane::app::TrayIcon;
using quorvane::app::TrayReport;
using Kind = TrayReport::Kind;

namespace {

quorvane::testing::TrayHost* host = nullptr;

struct Reports {
    std::vector<Kind> kinds;
    bool listening = true;
    quorvane::app::TraySend sender() {
        return [this](TrayReport r) {
            if (!listening) return false;
            kinds.push_back(r.kind);
            return true;
        };
    }
};

// Runs the event loop until `done` holds (or 5 s pass); the tray works through Qt's events.
bool wait_for(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The window the host docked for the newest icon.
std::optional<xcb_window_t> dock_after(std::size_t before) {
    if (!wait_for([&] { return host->docked().size() > before; })) return std::nullopt;
    return host->docked().back();
}

QImage shown(const TrayIcon& tray) { return tray.icon()->icon().pixmap(QSize(32, 32)).toImage(); }
QImage as_shown(const QImage& artwork) { return QPixmap::fromImage(artwork).toImage(); }

}  // namespace

TEST(TrayIconOnADesktop, DocksReportsReadyAndWearsTheUnreadArtworkWhileSomethingWaits) {
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    const std::size_t before = host->docked().size();
    Reports reports;
    bool unread = false;
    TrayIcon tray(reports.sender(), [&] { return unread; });
    EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});
    ASSERT_TRUE(tray.running());
    ASSERT_NE(tray.icon(), nullptr);
    EXPECT_TRUE(tray.icon()->isVisible());
    EXPECT_EQ(tray.icon()->toolTip(), "Quorvane");
    EXPECT_EQ(tray.icon()->contextMenu(), tray.menu());
    EXPECT_TRUE(dock_after(before).has_value());
    EXPECT_EQ(shown(tray), as_shown(tray.normal_image()));

    // The unread flag is read on the icon's own timer, without any call from outside.
    for (bool flag : {true, false, true}) {
        unread = flag;
        ASSERT_TRUE(wait_for([&] { return tray.showing_unread() == flag; })) << flag;
        EXPECT_EQ(shown(tray), as_shown(flag ? tray.unread_image() : tray.normal_image())) << flag;
    }
    EXPECT_EQ(reports.kinds, std::vector{Kind::Ready});  // the swaps report nothing
}

TEST(TrayIconOnADesktop, ShowComesFromTheMenuAndADoubleClickAndQuitEndsTheIcon) {
    const std::size_t before = host->docked().size();
    Reports reports;
    TrayIcon tray(reports.sender(), [] { return false; });
    const auto docked = dock_after(before);
    ASSERT_TRUE(docked.has_value());

    tray.menu()->actions()[0]->trigger();  // "Show Quorvane"
    EXPECT_EQ(reports.kinds, (std::vector{Kind::Ready, Kind::Show}));
    host->double_click(*docked);
    ASSERT_TRUE(wait_for([&] { return reports.kinds.size() == 3; }));
    EXPECT_EQ(reports.kinds.back(), Kind::Show);

    tray.menu()->actions()[1]->trigger();  // "Quit"
    EXPECT_EQ(reports.kinds.back(), Kind::Quit);
    EXPECT_FALSE(tray.running());
    EXPECT_FALSE(tray.icon()->isVisible());

    // An ended icon reports nothing more, whatever the user does.
    tray.menu()->actions()[0]->trigger();
    host->double_click(*docked);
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
    EXPECT_FALSE(early.icon()->isVisible());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    EXPECT_FALSE(asked);

    // Gone later: the next "Show" finds nobody and ends the icon.
    Reports later;
    TrayIcon tray(later.sender(), [] { return false; });
    ASSERT_TRUE(tray.running());
    later.listening = false;
    tray.menu()->actions()[0]->trigger();
    EXPECT_FALSE(tray.running());
    EXPECT_FALSE(tray.icon()->isVisible());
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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
