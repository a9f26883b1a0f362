#include "app/tray_icon.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "util/log.hpp"

using quorvane::app::TrayIcon;
using quorvane::app::TrayReport;
using Kind = TrayReport::Kind;

namespace {

struct Reports {
    std::vector<TrayReport> list;
    quorvane::app::TraySend sender() {
        return [this](TrayReport r) {
            list.push_back(std::move(r));
            return true;
        };
    }
};

}  // namespace

TEST(TrayIcon, ArtworkIsPreparedAndBrokenArtworkFallsBack) {
    const auto artwork = quorvane::app::embedded_artwork();
    ASSERT_FALSE(artwork.normal.isEmpty());
    ASSERT_FALSE(artwork.unread.isEmpty());
    for (const auto& png : {artwork.normal, artwork.unread}) {
        const QImage image = quorvane::app::prepare_tray_image(png);
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    }
    EXPECT_TRUE(quorvane::app::prepare_tray_image("not a png").isNull());

    const QImage fallback = quorvane::app::fallback_tray_image();
    EXPECT_EQ(fallback.size(), QSize(32, 32));
    const QColor green(0x30, 0x72, 0x52, 0xFF);
    for (const auto& [x, y, inside] : {std::tuple{3, 3, true}, {28, 28, true}, {15, 3, true}, {2, 15, false},
                                       {29, 15, false}, {15, 31, false}, {0, 0, false}}) {
        const QColor c = fallback.pixelColor(x, y);
        if (inside) EXPECT_EQ(c, green) << x << "," << y;
        else EXPECT_EQ(c.alpha(), 0) << x << "," << y;
    }

    // One broken piece of artwork: that state shows the square, the other its image.
    quorvane::app::TrayImages images_for_the_ui_thread;
    Reports reports;
    TrayIcon tray(reports.sender(), [] { return false; }, {artwork.normal, QByteArray("broken")});
    EXPECT_EQ(tray.unread_image(), fallback);
    EXPECT_EQ(tray.normal_image(), quorvane::app::prepare_tray_image(artwork.normal));

    // Prepared on another thread, as the program does, the artwork gives the same icons.
    std::thread([&artwork, &prepared = images_for_the_ui_thread] {
        prepared = quorvane::app::prepare_tray_images({QByteArray("broken"), artwork.unread});
    }).join();
    Reports later;
    TrayIcon from_prepared(later.sender(), [] { return false; }, std::move(images_for_the_ui_thread), nullptr);
    EXPECT_EQ(from_prepared.normal_image(), fallback);
    EXPECT_EQ(from_prepared.unread_image(), quorvane::app::prepare_tray_image(artwork.unread));
    ASSERT_EQ(later.list.size(), 1u);  // the same set-up: no tray host here, one report
}

TEST(TrayIcon, MenuHoldsShowAndQuitInOrder) {
    const auto items = quorvane::app::tray_menu_items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[0].id, "show");
    EXPECT_STREQ(items[0].label, "Show Quorvane");
    EXPECT_STREQ(items[1].id, "quit");
    EXPECT_STREQ(items[1].label, "Quit");
}

TEST(TrayIcon, NoTrayHostReportsFailedOnceAndNothingMore) {
    // The offscreen desktop of the tests, like many Wayland desktops, has no tray host.
    quorvane::log::Capture log;
    Reports reports;
    bool unread = true;
    TrayIcon tray(reports.sender(), [&] { return unread; });
    ASSERT_EQ(reports.list.size(), 1u);
    EXPECT_EQ(reports.list[0].kind, Kind::Failed);
    EXPECT_EQ(reports.list[0].failure, quorvane::tray_event::Failed{quorvane::tray_event::Failed::Kind::NoSystemTray});
    EXPECT_FALSE(tray.running());
    EXPECT_EQ(tray.road(), quorvane::app::TrayRoad::None);
    EXPECT_FALSE(tray.visible());
    EXPECT_EQ(log.text(),
              "[tray] thread started\n[tray] menu built OK\n[tray] icon bitmaps built OK\n"
              "[tray] building the tray icon FAILED: the desktop has no system tray\n");

    // Nothing is retried and a dead tray reports nothing, whatever the user or the state does.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 60);
    tray.poll();
    tray.double_clicked();
    for (const auto& item : quorvane::app::tray_menu_items()) tray.menu_chosen(QString::fromLatin1(item.id));
    EXPECT_EQ(reports.list.size(), 1u);
    EXPECT_FALSE(tray.showing_unread());
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests runs this too, outside CTest's environment: never reach for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
