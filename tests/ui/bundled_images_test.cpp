#include "ui/images/bundled_images.hpp"
#include "ui/images/png_reader.hpp"

#include <QFile>
#include <QSet>
#include <QString>

#include <utility>

#include <gtest/gtest.h>

#include "gui_app.hpp"

namespace ui = quorvane::ui;

namespace {

// The image-format plugins mapped into this process now.
QSet<QString> mapped_image_plugins() {
    QSet<QString> found;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/imageformats/")) found.insert(QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1)));
    }
    return found;
}

}  // namespace

TEST(BundledImages, ServesTheModulesPicturesAtTheSizeAsked) {
    quorvane::testing::gui_app();
    ui::BundledImages provider;
    struct Case {
        const char* id;
        QSize requested;
        QSize served;  // 0 x 0: no picture
        QSize reported;
    };
    // The banner is 1983 x 793; the sign-in card shows it cropped to 420 x 118.
    const Case cases[] = {
        {"ui/auth/banner.png", {420, 118}, {420, 167}, {1983, 793}},
        // The sign-in card's copy: its own file covers the card at scale 1, the one at twice
        // its size anything larger, and it is the whole picture when no size is asked.
        {"ui/auth/banner_card.png", {420, 118}, {420, 168}, {840, 336}},
        {"ui/auth/banner_card.png", {300, 100}, {300, 120}, {840, 336}},
        {"ui/auth/banner_card.png", {840, 236}, {840, 336}, {840, 336}},
        {"ui/auth/banner_card.png", {630, 177}, {630, 252}, {840, 336}},
        {"ui/auth/banner_card.png", {}, {840, 336}, {840, 336}},
        {"ui/auth/banner_card@2x.png", {420, 118}, {420, 168}, {840, 336}},
        {"ui/auth/banner.png", {}, {1983, 793}, {1983, 793}},
        {"ui/auth/banner.png", {4000, 2000}, {1983, 793}, {1983, 793}},  // never enlarged
        {"ui/auth/missing.png", {420, 118}, {0, 0}, {0, 0}},
        {"qmldir", {}, {0, 0}, {0, 0}},                     // a file of the module that is no picture
        {"../../../qt/qml/Quorvane/ui/auth/banner.png", {}, {0, 0}, {0, 0}},  // no way out of the module
        {"", {}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        QSize reported(-5, -5);
        const QImage image = provider.requestImage(QString::fromLatin1(c.id), &reported, c.requested);
        EXPECT_EQ(image.size(), c.served) << c.id;
        EXPECT_EQ(reported, c.reported) << c.id;
    }
}

TEST(BundledImages, DecodingLoadsNoImageFormatPlugin) {
    quorvane::testing::gui_app();
    QFile file(QStringLiteral(":/qt/qml/Quorvane/ui/auth/banner.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QSet<QString> before = mapped_image_plugins();

    EXPECT_EQ(ui::decode_png(bytes).size(), QSize(1983, 793));
    EXPECT_TRUE(ui::decode_png("GIF89a, not a PNG").isNull());
    EXPECT_TRUE(ui::decode_png({}).isNull());
    EXPECT_EQ(mapped_image_plugins(), before);

    // The check sees a plugin where one is loaded: Qt's usual way of reading the same file
    // loads them (Qt's own packages bring the gif, ico and jpeg plugins). Run on its own, as
    // CTest runs each case, nothing had loaded one before.
    if (before.isEmpty()) {
        QImage usual;
        EXPECT_TRUE(usual.loadFromData(bytes, "PNG"));
        EXPECT_FALSE(mapped_image_plugins().isEmpty());
    }
}

TEST(BundledImages, DecodedPixelsAreQtsOwn) {
    quorvane::testing::gui_app();
    // An opaque picture and one with transparent pixels, against Qt's own reader.
    for (const char* path : {":/qt/qml/Quorvane/ui/auth/banner_card.png", ":/qt/qml/Quorvane/icons/friends.png"}) {
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        const QByteArray bytes = file.readAll();
        QImage usual;
        ASSERT_TRUE(usual.loadFromData(bytes, "PNG")) << path;
        const QImage ours = ui::decode_png(bytes);
        EXPECT_EQ(ours.size(), ui::png_size(bytes)) << path;
        EXPECT_EQ(ours.hasAlphaChannel(), usual.hasAlphaChannel()) << path;
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32), usual.convertToFormat(QImage::Format_ARGB32)) << path;
    }
    EXPECT_FALSE(ui::png_size("\x89PNG\r\n\x1a\n truncated").isValid());
}

TEST(BundledImages, APreparedPictureIsServedAsAnyOther) {
    quorvane::testing::gui_app();
    ui::BundledImages plain;
    const auto serve = [](ui::BundledImages& provider, const char* id, QSize requested) {
        QSize reported;
        QImage image = provider.requestImage(QString::fromLatin1(id), &reported, requested);
        return std::pair{image, reported};
    };
    const auto card = serve(plain, "ui/auth/banner_card.png", {420, 118});
    const auto large = serve(plain, "ui/auth/banner_card.png", {840, 236});
    ASSERT_FALSE(card.first.isNull());

    ui::BundledImages prepared;
    prepared.prepare(QStringLiteral("ui/auth/banner_card.png"));
    prepared.prepare(QStringLiteral("ui/auth/missing.png"));
    prepared.prepare(QStringLiteral("../banner.png"));
    // A size only the larger copy covers is read from it, not from the prepared file.
    EXPECT_EQ(serve(prepared, "ui/auth/banner_card.png", {840, 236}), large);
    // The prepared file serves its first request, and the next one is decoded again.
    EXPECT_EQ(serve(prepared, "ui/auth/banner_card.png", {420, 118}), card);
    EXPECT_EQ(serve(prepared, "ui/auth/banner_card.png", {420, 118}), card);
    EXPECT_TRUE(serve(prepared, "ui/auth/missing.png", {420, 118}).first.isNull());
}
