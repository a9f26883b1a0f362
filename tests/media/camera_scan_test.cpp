// The invite scanner's camera thread over a camera that plays picture files: the QR decoding
// (ZXing) and the JPEG previews are the real ones, and the codes are drawn by qrencode. The last
// cases run Qt Multimedia's camera layer itself: its picture conversion, and the answer of a
// machine without a camera.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QVideoFrame>

#include <chrono>
#include <mutex>
#include <variant>

#include "media/devices/camera_scan.hpp"
#include "media/devices/qt_camera.hpp"
#include "media/played_camera.hpp"
#include "media/qr_pictures.hpp"
#include "util/environment.hpp"

namespace q = quorvane;
using q::testing::CameraScript;
using q::testing::PlayedCamera;
using q::testing::Shot;

namespace {

constexpr q::media::ScanTiming quick{std::chrono::milliseconds(1)};

// What one scan reported, in order.
struct Reports {
    std::vector<q::platform::ScanEvent> events;
    int previews() const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [](const auto& e) {
            return std::holds_alternative<q::platform::ScanPreview>(e);
        }));
    }
    template <class T>
    const T* last() const {
        return events.empty() ? nullptr : std::get_if<T>(&events.back());
    }
};

// Runs one scan to its end on this thread; `accept` answers each preview (false: nobody receives).
Reports scan(PlayedCamera& camera, q::media::ScanTiming timing = quick,
             std::function<bool(int preview)> accept = [](int) { return true; }, std::atomic<bool>* stop = nullptr) {
    Reports r;
    std::atomic<bool> own_stop{false};
    q::media::camera_thread(camera, [&](q::platform::ScanEvent e) {
        const bool preview = std::holds_alternative<q::platform::ScanPreview>(e);
        r.events.push_back(std::move(e));
        return !preview || accept(r.previews());
    }, stop ? *stop : own_stop, timing);
    return r;
}

class CameraScan : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString plain(int w, int h) { return q::testing::write_camera_picture(dir.filePath(QString("plain-%1x%2.png").arg(w).arg(h)), w, h, {}); }
    QString codes(const std::vector<std::string>& texts) {
        const QString path = dir.filePath(QString("codes-%1.png").arg(++made_));
        return q::testing::write_camera_picture(path, 640, 480, texts);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(q::testing::qrencode_image("probe").isNull()) << "the qrencode tool is needed";
    }

private:
    int made_ = 0;
};

QSize jpeg_size(const std::vector<std::uint8_t>& bytes) {
    const QImage picture = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "JPEG");
    return picture.size();
}

}  // namespace

TEST_F(CameraScan, PicturesWithoutACodeArePreviewsAndTheFirstCodeEndsTheScan) {
    const std::string invite = "quorvane://invite/harbor-code";
    PlayedCamera camera({.shots = {Shot::picture(plain(640, 480)), Shot::picture(plain(320, 240)),
                                   Shot::picture(codes({invite})), Shot::picture(plain(640, 480))}});
    const Reports r = scan(camera);
    ASSERT_EQ(r.events.size(), 3u);
    // Each preview is the whole picture as a JPEG file.
    EXPECT_EQ(jpeg_size(std::get<q::platform::ScanPreview>(r.events[0]).jpeg), QSize(640, 480));
    EXPECT_EQ(jpeg_size(std::get<q::platform::ScanPreview>(r.events[1]).jpeg), QSize(320, 240));
    ASSERT_NE(r.last<q::platform::ScanCode>(), nullptr);
    EXPECT_EQ(r.last<q::platform::ScanCode>()->text, invite);
    // Nothing is read after the code; the stream is stopped and the camera closed.
    EXPECT_EQ(camera.reads(), 3);
    EXPECT_EQ(camera.stops(), 1);
    EXPECT_EQ(camera.open_streams(), 0);
}

TEST_F(CameraScan, ACodeKeepsItsTextExactly) {
    // Texts beyond ASCII come back in UTF-8, and a bare code (no link) is handed on as it is.
    for (const std::string text : {"harbor-code", "quorvane://invite/caf\xC3\xA9-\xC3\xBC", "  spaced  "}) {
        PlayedCamera camera({.shots = {Shot::picture(codes({text}))}});
        const Reports r = scan(camera);
        ASSERT_NE(r.last<q::platform::ScanCode>(), nullptr) << text;
        EXPECT_EQ(r.last<q::platform::ScanCode>()->text, text);
        EXPECT_EQ(r.previews(), 0);
    }
}

TEST_F(CameraScan, TwoCodesInOnePictureGiveOneCode) {
    const std::vector<std::string> texts{"quorvane://invite/first", "quorvane://invite/second"};
    PlayedCamera camera({.shots = {Shot::picture(codes(texts))}});
    const Reports r = scan(camera);
    ASSERT_EQ(r.events.size(), 1u);
    const auto* code = r.last<q::platform::ScanCode>();
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->text == texts[0] || code->text == texts[1]) << code->text;
    EXPECT_EQ(camera.reads(), 1);
}

TEST_F(CameraScan, FailedReadsEndTheScanOnlyThirtyInARow) {
    const QString good = plain(160, 120);
    const std::string invite = "quorvane://invite/after-failures";
    const auto failures = [](int n, const std::string& why) { return std::vector<Shot>(static_cast<std::size_t>(n), Shot::failed(why)); };
    struct Case {
        const char* name;
        std::vector<std::vector<Shot>> parts;
        int reads;
        const char* failure;  // the last failed read's reason, or none when a code ends it
        int previews;
    };
    const std::vector<Case> cases{
        {"thirty in a row", {failures(30, "unplugged")}, 30, "unplugged", 0},
        {"the last error is told", {failures(29, "busy"), failures(1, "unplugged")}, 30, "unplugged", 0},
        {"a good picture starts the count again",
         {failures(29, "busy"), {Shot::picture(good)}, failures(29, "busy"), {Shot::picture(codes({invite}))}}, 60,
         nullptr, 1},
    };
    for (const auto& c : cases) {
        CameraScript script;
        for (const auto& part : c.parts) script.shots.insert(script.shots.end(), part.begin(), part.end());
        PlayedCamera camera(std::move(script));
        const Reports r = scan(camera);
        EXPECT_EQ(camera.reads(), c.reads) << c.name;
        EXPECT_EQ(r.previews(), c.previews) << c.name;
        if (c.failure) {
            ASSERT_NE(r.last<q::platform::ScanFailure>(), nullptr) << c.name;
            EXPECT_EQ(*r.last<q::platform::ScanFailure>(), (q::platform::ScanFailure{q::platform::ScanFailure::Kind::ReadFailed, c.failure}))
                << c.name;
        } else {
            ASSERT_NE(r.last<q::platform::ScanCode>(), nullptr) << c.name;
            EXPECT_EQ(r.last<q::platform::ScanCode>()->text, invite);
        }
        EXPECT_EQ(camera.stops(), 1) << c.name;
    }
}

TEST_F(CameraScan, ACameraThatCannotOpenOrStartSaysSo) {
    const QString good = plain(160, 120);
    struct Case {
        CameraScript script;
        q::platform::ScanFailure failure;
        int stops;
    };
    const std::vector<Case> cases{
        {{.shots = {Shot::picture(good)}, .open_failure = "device busy"}, {q::platform::ScanFailure::Kind::NoCamera, "device busy"}, 0},
        {{.shots = {Shot::picture(good)}, .start_failure = "format refused"}, {q::platform::ScanFailure::Kind::NotStarted, "format refused"}, 0},
    };
    for (const auto& c : cases) {
        PlayedCamera camera(c.script);
        const Reports r = scan(camera);
        ASSERT_EQ(r.events.size(), 1u);
        ASSERT_NE(r.last<q::platform::ScanFailure>(), nullptr);
        EXPECT_EQ(*r.last<q::platform::ScanFailure>(), c.failure);
        EXPECT_EQ(camera.reads(), 0);
        EXPECT_EQ(camera.open_streams(), 0);
    }
}

TEST_F(CameraScan, TheStopFlagAndAGoneReceiverEndTheScanAfterTheirPicture) {
    const QString good = plain(160, 120);
    {
        // The flag is looked at once per picture: the picture under way is still reported.
        PlayedCamera camera({.shots = {Shot::picture(good)}});
        std::atomic<bool> stop{false};
        const Reports r = scan(camera, quick, [&](int seen) {
            if (seen == 2) stop = true;
            return true;
        }, &stop);
        EXPECT_EQ(r.previews(), 2);
        EXPECT_EQ(camera.reads(), 2);
        EXPECT_EQ(camera.stops(), 1);
    }
    {
        PlayedCamera camera({.shots = {Shot::picture(good)}});
        const Reports r = scan(camera, quick, [](int seen) { return seen < 3; });
        EXPECT_EQ(r.previews(), 3);
        EXPECT_EQ(camera.reads(), 3);
        EXPECT_EQ(camera.open_streams(), 0);
    }
}

TEST_F(CameraScan, AtMostFivePicturesASecond) {
    // The shipped pace: the fourth read comes three whole periods after the first.
    PlayedCamera camera({.shots = {Shot::picture(plain(160, 120)), Shot::picture(plain(160, 120)),
                                   Shot::picture(plain(160, 120)), Shot::picture(codes({"paced"}))}});
    const auto began = std::chrono::steady_clock::now();
    const Reports r = scan(camera, q::media::shipped_scan_timing);
    const auto spent = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(r.previews(), 3);
    EXPECT_GE(spent, 3 * q::media::shipped_scan_timing.period);
    EXPECT_EQ(q::media::shipped_scan_timing.period, std::chrono::milliseconds(200));
}

// Qt Multimedia's pictures in the formats the camera is asked for become the same RGB picture.
TEST(QtCamera, PicturesOfEveryAskedFormatBecomeRgb) {
    using Pixel = QVideoFrameFormat::PixelFormat;
    // Two pixels side by side: pure white and pure black, in video levels for YUV.
    const auto frame_of = [](Pixel format, const std::function<void(QVideoFrame&)>& fill) {
        QVideoFrame frame(QVideoFrameFormat(QSize(2, 2), format));
        EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
        fill(frame);
        frame.unmap();
        return frame;
    };
    const auto rows = [](QVideoFrame& f, int plane, int bytes, const std::vector<std::uint8_t>& row) {
        for (int y = 0; y < bytes; ++y) std::copy(row.begin(), row.end(), f.bits(plane) + y * f.bytesPerLine(plane));
    };
    struct Case {
        const char* name;
        QVideoFrame frame;
    };
    std::vector<Case> cases;
    cases.push_back({"YUYV", frame_of(Pixel::Format_YUYV, [&](QVideoFrame& f) { rows(f, 0, 2, {235, 128, 16, 128}); })});
    cases.push_back({"NV12", frame_of(Pixel::Format_NV12, [&](QVideoFrame& f) {
                         rows(f, 0, 2, {235, 16});
                         rows(f, 1, 1, {128, 128});
                     })});
    cases.push_back({"BGRA", frame_of(Pixel::Format_BGRA8888, [&](QVideoFrame& f) {
                         rows(f, 0, 2, {255, 255, 255, 255, 0, 0, 0, 255});
                     })});
    cases.push_back({"RGBX", frame_of(Pixel::Format_RGBX8888, [&](QVideoFrame& f) {
                         rows(f, 0, 2, {255, 255, 255, 0, 0, 0, 0, 0});
                     })});
    {
        QImage two(2, 2, QImage::Format_RGB888);
        two.setPixelColor(0, 0, Qt::white);
        two.setPixelColor(0, 1, Qt::white);
        two.setPixelColor(1, 0, Qt::black);
        two.setPixelColor(1, 1, Qt::black);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        two.save(&buffer, "JPEG", 100);
        QVideoFrameFormat format(QSize(2, 2), Pixel::Format_Jpeg);
        QVideoFrame frame(format);
        // A JPEG frame holds the file; the frame's own buffer is sized for it by its format.
        if (frame.map(QVideoFrame::WriteOnly) && frame.mappedBytes(0) >= jpeg.size()) {
            std::copy(jpeg.begin(), jpeg.end(), frame.bits(0));
            frame.unmap();
            cases.push_back({"MJPEG", frame});
        }
    }
    for (const auto& c : cases) {
        const auto rgb = q::media::rgb_of(c.frame);
        ASSERT_TRUE(rgb.has_value()) << c.name << ": " << rgb.error();
        EXPECT_EQ(rgb->format(), QImage::Format_RGB888) << c.name;
        ASSERT_EQ(rgb->size(), QSize(2, 2)) << c.name;
        for (int y = 0; y < 2; ++y) {
            EXPECT_GE(qGray(rgb->pixel(0, y)), 245) << c.name;
            EXPECT_LE(qGray(rgb->pixel(1, y)), 10) << c.name;
        }
    }
    // A format it does not read is a failed read, not a wrong picture.
    const auto other = q::media::rgb_of(frame_of(Pixel::Format_YUV420P, [](QVideoFrame&) {}));
    EXPECT_FALSE(other.has_value());
}

TEST(QtCamera, AMachineWithoutACameraSaysNoneIsAvailable) {
    // CI's machine has no camera: there this case must run, not pass over.
    if (!QMediaDevices::videoInputs().isEmpty()) QUORVANE_ENVIRONMENT_MISSING("this machine has a camera");
    auto source = std::make_shared<q::media::QtCameraSource>();
    std::vector<q::platform::ScanEvent> events;
    std::atomic<bool> stop{false};
    q::media::camera_thread(*source, [&](q::platform::ScanEvent e) {
        events.push_back(std::move(e));
        return true;
    }, stop);
    ASSERT_EQ(events.size(), 1u);
    const auto* failure = std::get_if<q::platform::ScanFailure>(&events[0]);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(*failure, (q::platform::ScanFailure{q::platform::ScanFailure::Kind::NoCamera, "no video input device"}));
}
