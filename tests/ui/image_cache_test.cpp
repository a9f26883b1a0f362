#include "ui/images/image_cache.hpp"

#include <QBuffer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "ui/images/image_provider.hpp"

namespace ui = quorvane::ui;

namespace {

ui::ImageBytes png(int width, QColor color = Qt::red) {
    QImage image(width, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end());
}

}  // namespace

TEST(ImageCache, DecodesOncePerContent) {
    ui::ImageCache cache;
    ui::ImageStore store{{"a", png(3)}};
    ASSERT_TRUE(cache.image_for_key(store, "a"));
    EXPECT_EQ(cache.image_for_key(store, "a")->width(), 3);
    EXPECT_EQ(cache.decodes(), 1u);
    store["a"] = png(3);  // a new buffer with the same bytes
    EXPECT_TRUE(cache.image_for_key(store, "a"));
    EXPECT_EQ(cache.decodes(), 1u);
    store["a"] = png(3, Qt::blue);  // same length and header, other pixels: decoded again
    EXPECT_EQ(cache.image_for_key(store, "a")->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(cache.decodes(), 2u);
    store["a"] = png(7);
    EXPECT_EQ(cache.image_for_key(store, "a")->width(), 7);
}

TEST(ImageCache, AbsentCases) {
    ui::ImageCache cache;
    EXPECT_FALSE(cache.image_for_key({}, "a"));
    ui::ImageStore store{{"a", png(2)}, {"junk", std::make_shared<const std::vector<std::uint8_t>>(3, 0x41)}};
    EXPECT_FALSE(cache.image_for_key(store, ""));
    EXPECT_FALSE(cache.image_for_key(store, "missing"));
    EXPECT_FALSE(cache.image_for_key(store, "junk"));
    EXPECT_FALSE(cache.image_for_key(store, "junk"));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.decodes(), 2u);  // junk is tried again each time
}

TEST(ImageCache, HoldsAtMost256KeysOldestFirstOut) {
    ui::ImageCache cache;
    const auto bytes = png(1);
    ui::ImageStore store;
    for (int i = 0; i <= 256; ++i) store.emplace("k" + std::to_string(i), bytes);
    for (int i = 0; i <= 256; ++i) ASSERT_TRUE(cache.image_for_key(store, "k" + std::to_string(i)));
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_FALSE(cache.holds("k0"));
    EXPECT_TRUE(cache.holds("k1"));
    const auto before = cache.decodes();
    ASSERT_TRUE(cache.image_for_key(store, "k0"));
    EXPECT_EQ(cache.decodes(), before + 1);
}

TEST(ImageProvider, VersionedUrlsServeTheShelf) {
    auto shelf = std::make_shared<ui::ImageShelf>();
    ui::ImageResolver resolver(shelf);
    ui::ImageProvider provider(shelf);
    ui::ImageStore store{{"https://x/a b.png", png(5)}};
    const QString url = resolver.url_for(store, std::string_view("https://x/a b.png"));
    ASSERT_TRUE(url.startsWith("image://quorvane/"));
    EXPECT_EQ(resolver.url_for(store, std::string_view("https://x/a b.png")), url);  // unchanged picture, same URL
    QSize size;
    const QImage served = provider.requestImage(url.mid(QStringLiteral("image://quorvane/").size()), &size, {});
    EXPECT_EQ(served.width(), 5);
    EXPECT_EQ(size, QSize(5, 4));
    store["https://x/a b.png"] = png(6);
    EXPECT_NE(resolver.url_for(store, std::string_view("https://x/a b.png")), url);  // new version
    EXPECT_TRUE(resolver.url_for(store, std::string_view("nothing")).isEmpty());
    EXPECT_TRUE(provider.requestImage(QStringLiteral("gone?v=1"), &size, {}).isNull());
}

TEST(ImageProvider, TheShelfFallsBackToTheCachedKeysPastTwiceTheCapacity) {
    auto shelf = std::make_shared<ui::ImageShelf>();
    ui::ImageResolver resolver(shelf);
    ui::ImageProvider provider(shelf);
    const auto served = [&](const QString& url) {
        QSize size;
        return !provider.requestImage(url.mid(QStringLiteral("image://quorvane/").size()), &size, {}).isNull();
    };
    QImage frame(2, 2, QImage::Format_ARGB32);
    frame.fill(Qt::green);
    const QString frame_url = resolver.url_for_image(QStringLiteral("camera"), frame);  // not from the store
    const auto bytes = png(1);
    ui::ImageStore store;
    const std::size_t keys = 2 * ui::ImageCache::capacity;  // with the frame, one more than the shelf keeps
    for (std::size_t i = 0; i < keys; ++i) store.emplace("k" + std::to_string(i), bytes);
    QString first_url, last_url;
    for (std::size_t i = 0; i + 1 < keys; ++i) {
        const QString url = resolver.url_for(store, std::string_view("k" + std::to_string(i)));
        ASSERT_FALSE(url.isEmpty());
        if (i == 0) first_url = url;
    }
    EXPECT_EQ(shelf->size(), keys);  // at twice the capacity nothing is dropped yet
    EXPECT_TRUE(served(first_url));
    last_url = resolver.url_for(store, std::string_view("k" + std::to_string(keys - 1)));
    // The 513th key: the shelf keeps only what the cache holds and the pictures from outside the store.
    EXPECT_EQ(shelf->size(), ui::ImageCache::capacity + 1);
    EXPECT_TRUE(served(last_url));
    EXPECT_TRUE(served(frame_url));
    EXPECT_FALSE(served(first_url));
    EXPECT_EQ(resolver.cache().size(), ui::ImageCache::capacity);
}
