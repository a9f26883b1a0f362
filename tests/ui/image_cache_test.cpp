/*
 * Checks the path from encoded picture bytes to a served QImage. A store maps keys to shared byte
 * buffers, the cache decodes them under a key limit and a byte limit, and the resolver publishes
 * the result on a shelf under a versioned URL, which the provider answers from. Resolver and
 * provider must be given the same shelf, or the URLs of one mean nothing to the other. The
 * counters for decodes, size and bytes show what was kept, dropped or decoded again.
 */
#include "ui/images/image_cache.hpp"

#include <QBuffer>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "ui/images/image_provider.hpp"

namespace ui = quorvane::ui;

namespace {

// Each call encodes afresh into its own buffer, so two calls with equal arguments give equal bytes
// at different addresses. The tests use that to tell comparison by content from comparison by
// pointer. The height is fixed at 4.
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

// The decode counter stays at 1 over repeated lookups and over a swapped buffer with equal bytes,
// and moves only when the content under the key differs.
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
    // Three bytes of 0x41 are no picture, so this entry is found in the store but fails to decode.
    ui::ImageStore store{{"a", png(2)}, {"junk", std::make_shared<const std::vector<std::uint8_t>>(3, 0x41)}};
    EXPECT_FALSE(cache.image_for_key(store, ""));
    EXPECT_FALSE(cache.image_for_key(store, "missing"));
    // A failed decode is not remembered: these two lookups make up the whole count of 2 below, as
    // the empty and the missing key never reach the decoder.
    EXPECT_FALSE(cache.image_for_key(store, "junk"));
    EXPECT_FALSE(cache.image_for_key(store, "junk"));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.decodes(), 2u);  // junk is tried again each time
}

TEST(ImageCache, HoldsAtMost256KeysOldestFirstOut) {
    ui::ImageCache cache;
    const auto bytes = png(1);
    ui::ImageStore store;
    // The bound is inclusive, so this makes 257 keys, k0 to k256, one more than the cache holds.
    // They all share one buffer, yet each takes its own place.
    for (int i = 0; i <= 256; ++i) store.emplace("k" + std::to_string(i), bytes);
    for (int i = 0; i <= 256; ++i) ASSERT_TRUE(cache.image_for_key(store, "k" + std::to_string(i)));
    EXPECT_EQ(cache.size(), 256u);
    EXPECT_FALSE(cache.holds("k0"));
    EXPECT_TRUE(cache.holds("k1"));
    const auto before = cache.decodes();
    // k0 was pushed out by k256, so asking again costs one more decode, although other keys with
    // the very same bytes are still held.
    ASSERT_TRUE(cache.image_for_key(store, "k0"));
    EXPECT_EQ(cache.decodes(), before + 1);
}

// A picture of `width` x `height` in one colour, as file bytes.
ui::ImageBytes png_of(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end());
}

// The limit is 3 x 40000 = 120000 bytes, far below the key limit, so only the byte count can force
// a picture out here. The fourth would make 160000, so k0 goes.
TEST(ImageCache, BoundedByDecodedBytesOldestFirstOut) {
    constexpr std::size_t one = 100 * 100 * 4;  // a 100 x 100 picture, decoded
    ui::ImageCache cache(256, 3 * one);
    ui::ImageStore store;
    for (int i = 0; i < 4; ++i) store.emplace("k" + std::to_string(i), png_of(100, 100));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.image_for_key(store, "k" + std::to_string(i)));
    EXPECT_EQ(cache.bytes(), 3 * one);
    EXPECT_EQ(cache.size(), 3u);
    ASSERT_TRUE(cache.image_for_key(store, "k3"));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.bytes(), 3 * one);
    EXPECT_FALSE(cache.holds("k0"));
    EXPECT_TRUE(cache.holds("k1") && cache.holds("k3"));
    // New bytes under a kept key replace its picture's share, not add to it.
    store["k3"] = png_of(50, 100);
    // k1 and k2 stay at 40000 each and k3 falls to 50 x 100 x 4 = 20000, which makes 100000.
    // Adding without taking off the old share would give 140000 and wrongly drop a picture.
    ASSERT_TRUE(cache.image_for_key(store, "k3"));
    EXPECT_EQ(cache.bytes(), 2 * one + one / 2);
    // One picture over the whole limit is still given and kept alone: it is the one shown.
    store["huge"] = png_of(200, 200);
    // 200 x 200 x 4 = 160000 bytes is more than the limit of 120000, so everything else goes and
    // this one stays.
    const auto huge = cache.image_for_key(store, "huge");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->width(), 200);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.holds("huge"));
}

// 128 MiB / 4 MiB = 32 pictures. Of p0 to p39 the first eight are dropped, so p8 is the oldest
// left. The shared buffer doesn't lower the count: each key is charged for its own decoded
// picture.
TEST(ImageCache, TheShippedLimitsHoldAboutThirtyLargePhotos) {
    ui::ImageCache cache;
    EXPECT_EQ(cache.max_bytes(), std::size_t{128} << 20);
    const auto photo = png_of(1024, 1024);  // 4 MiB decoded
    ui::ImageStore store;
    for (int i = 0; i < 40; ++i) store.emplace("p" + std::to_string(i), photo);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(cache.image_for_key(store, "p" + std::to_string(i)));
    EXPECT_EQ(cache.size(), 32u);
    EXPECT_LE(cache.bytes(), cache.max_bytes());
    EXPECT_FALSE(cache.holds("p7"));
    EXPECT_TRUE(cache.holds("p8"));
}

TEST(ImageProvider, ServedAtTheSizeAskedForNeverLarger) {
    struct Case {
        const char* name;
        QSize picture;
        QString id;
        QSize requested;
        QSize served;  // invalid: as it is
    };
    // The picture is scaled by the larger of the two ratios, so it covers the box: 1600 x 400 for
    // 280 x 210 takes 210 / 400 and gives 840 x 210. The hint `s` works as a square box: 1000 x
    // 500 with 64 gives 128 x 64.
    const Case cases[] = {
        {"no size asked", {1600, 1200}, "k?v=1", {}, {}},
        {"a source size", {1600, 1200}, "k?v=1", {280, 210}, {280, 210}},
        {"covers the box", {1600, 400}, "k?v=1", {280, 210}, {840, 210}},
        {"never larger", {200, 100}, "k?v=1", {280, 210}, {}},
        {"the hint of a canvas", {1000, 500}, "k?v=3&s=64", {}, {128, 64}},
        {"a source size before the hint", {1000, 500}, "k?v=3&s=64", {100, 100}, {200, 100}},
        {"a hint larger than the picture", {40, 40}, "k?v=3&s=64", {}, {}},
        {"a broken hint", {1000, 500}, "k?v=3&s=x", {}, {}},
        {"no query", {1000, 500}, "k", {}, {}},
        {"an empty picture", {}, "k?s=64", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::served_size(c.picture, c.id, c.requested), c.served) << c.name;

    // Through the provider: the shelf keeps the whole picture, each request gets its own size.
    auto shelf = std::make_shared<ui::ImageShelf>();
    ui::ImageProvider provider(shelf);
    QImage big(1600, 1200, QImage::Format_ARGB32);
    big.fill(Qt::red);
    // The provider takes the id without scheme and host, so the prefix is cut off. What is left
    // already holds a query, which is why the hint can be appended with `&` below.
    const QString id = shelf->publish(QStringLiteral("photo"), big).mid(QStringLiteral("image://quorvane/").size());
    QSize size;
    EXPECT_EQ(provider.requestImage(id, &size, {280, 210}).size(), QSize(280, 210));
    // The reported size is that of the whole picture, not of the scaled one returned.
    EXPECT_EQ(size, QSize(1600, 1200));
    EXPECT_EQ(provider.requestImage(id + QStringLiteral("&s=48"), &size, {}).size(), QSize(64, 48));
    EXPECT_EQ(provider.requestImage(id, &size, {}).size(), QSize(1600, 1200));
    // Still the bytes of one whole picture after three requests: scaled copies are not put on the
    // shelf.
    EXPECT_EQ(shelf->bytes(), static_cast<std::size_t>(big.sizeInBytes()));
}

TEST(ImageProvider, VersionedUrlsServeTheShelf) {
    auto shelf = std::make_shared<ui::ImageShelf>();
    ui::ImageResolver resolver(shelf);
    ui::ImageProvider provider(shelf);
    // The key has slashes, a colon and a space, so it must survive the way into the URL and back
    // for the provider to find it.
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
    // Stops one key short: 511 store keys and the camera frame make 512, exactly twice the
    // capacity.
    for (std::size_t i = 0; i + 1 < keys; ++i) {
        const QString url = resolver.url_for(store, std::string_view("k" + std::to_string(i)));
        ASSERT_FALSE(url.isEmpty());
        if (i == 0) first_url = url;
    }
    EXPECT_EQ(shelf->size(), keys);  // at twice the capacity nothing is dropped yet
    // The cache let go of this key long ago, as it holds only the newest 256, but the shelf still
    // serves its URL.
    EXPECT_TRUE(served(first_url));
    last_url = resolver.url_for(store, std::string_view("k" + std::to_string(keys - 1)));
    // The 513th key: the shelf keeps only what the cache holds and the pictures from outside the store.
    EXPECT_EQ(shelf->size(), ui::ImageCache::capacity + 1);
    // The picture whose arrival sets off the trimming must survive it, or its URL would be dead on
    // return. Left are k256 to k511 and the frame, 257 in all.
    EXPECT_TRUE(served(last_url));
    EXPECT_TRUE(served(frame_url));
    EXPECT_FALSE(served(first_url));
    EXPECT_EQ(resolver.cache().size(), ui::ImageCache::capacity);
}
