// The window's icon: nothing decoded or set before the unread flag first changes, then the
// picture of each state on the window; broken artwork leaves the window's icon alone.
#include "app/window_icon.hpp"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

using quorvane::app::TrayArtwork;
using quorvane::app::WindowIcon;

namespace {

QGuiApplication& icon_app() {
    static int argc = 1;
    static char name[] = "window_icon_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication instance(argc, argv);
    return instance;
}

}  // namespace

TEST(WindowIcon, TheShippedArtworkIsDecodedAtTheFirstChangeAndFollowsTheFlag) {
    icon_app();
    int reads = 0;
    WindowIcon icon([&reads] {
        ++reads;
        return quorvane::app::embedded_artwork();
    });
    QWindow window;
    for (int i = 0; i < 3; ++i) icon.apply(window, false);  // unchanged: nothing to do
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(window.icon().isNull());

    for (bool unread : {true, false, true}) {
        icon.apply(window, unread);
        ASSERT_FALSE(window.icon().isNull()) << unread;
        EXPECT_EQ(window.icon().cacheKey(), icon.icon(unread).cacheKey()) << unread;
        EXPECT_NE(icon.icon(true).cacheKey(), icon.icon(false).cacheKey());
        EXPECT_EQ(window.icon().pixmap(QSize(256, 256)).size(), QSize(256, 256));
        EXPECT_EQ(icon.showing_unread(), unread);
    }
    EXPECT_EQ(reads, 1);  // decoded once, kept as icons
}

TEST(WindowIcon, ArtworkThatCannotBeDecodedLeavesTheWindowAlone) {
    icon_app();
    const QByteArray good = quorvane::app::embedded_artwork().normal;
    for (const TrayArtwork& artwork : {TrayArtwork{good, "not a png"}, TrayArtwork{"", good}, TrayArtwork{}}) {
        int reads = 0;
        WindowIcon icon([&] {
            ++reads;
            return artwork;
        });
        QWindow window;
        for (bool unread : {true, false, true}) icon.apply(window, unread);
        EXPECT_TRUE(window.icon().isNull());
        EXPECT_FALSE(icon.showing_unread());
        EXPECT_EQ(reads, 1);  // tried once, never again
    }
}

// The program's own icon is there before any snapshot: the theme's pictures at the sizes a
// window carries, each decodable.
TEST(WindowIcon, TheApplicationIconHasTheThemeSizes) {
    icon_app();
    const QIcon icon = quorvane::app::application_icon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {64, 64}, {128, 128}}));
    for (const QSize& size : icon.availableSizes()) EXPECT_EQ(icon.pixmap(size).size(), size);
}
