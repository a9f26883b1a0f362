/*
 * Opens a camera by its index and delivers its pictures as RGB888 images. QtCameraSource::open()
 * picks a format and builds a QtCameraStream, whose Qt objects run on a thread of their own. Each
 * frame arriving there replaces the one stored before; read_rgb() waits for a new one, takes it
 * and converts it on the reader's thread through rgb_of(). The mutex and condition variable guard
 * what the two threads share, and start() must come before the reads.
 */
#include "media/devices/qt_camera.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoSink>

namespace quorvane::media {

namespace {

using Pixel = QVideoFrameFormat::PixelFormat;

// How long a read waits for the camera's next picture before it counts as a failed read.
constexpr std::chrono::seconds picture_wait{2};
// How long a start waits for the camera to run: a busy or refused camera reports it by then.
constexpr std::chrono::seconds start_wait{3};

bool raw_rgb(Pixel f) { return QVideoFrameFormat::imageFormatFromPixelFormat(f) != QImage::Format_Invalid; }

// Keep this in step with convert_mapped(): a format accepted here but not converted there could be
// chosen for the camera, and every read would then fail.
bool readable(Pixel f) {
    return f == Pixel::Format_Jpeg || f == Pixel::Format_YUYV || f == Pixel::Format_NV12 || raw_rgb(f);
}

std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 with video levels, as cameras deliver it.
void put_yuv(std::uint8_t* out, int y, int u, int v) {
    // Fixed point with factors scaled by 256; the 128 rounds before the shift. With neutral chroma
    // (128), y = 16 gives 0 and y = 235 gives 65390 >> 8 = 255. Values outside the video range
    // need the clamp: y = 255 gives 278, y = 0 gives -19.
    const int c = 298 * (y - 16) + 128;
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clamp_byte((c + 409 * e) >> 8);
    out[1] = clamp_byte((c - 100 * d - 208 * e) >> 8);
    out[2] = clamp_byte((c + 516 * d) >> 8);
}

std::expected<QImage, std::string> from_yuyv(const QVideoFrame& f, int w, int h) {
    const int line = f.bytesPerLine(0);
    // Two pixels share four bytes, and an odd width still needs a whole last group: w = 5 takes 12
    // bytes. The product is 64-bit so that a large picture cannot overflow it.
    if (line < ((w + 1) / 2) * 4 || static_cast<qint64>(line) * h > f.mappedBytes(0))
        return std::unexpected(std::string("the picture is shorter than its size"));
    QImage out(w, h, QImage::Format_RGB888);
    for (int row = 0; row < h; ++row) {
        // Rows are found by the frame's stride, since a line may carry padding after its pixels.
        const std::uint8_t* in = f.bits(0) + static_cast<qsizetype>(row) * line;
        std::uint8_t* rgb = out.scanLine(row);
        for (int x = 0; x < w; ++x) {
            // For x = 3 the group starts at byte 4: luma is byte 6, U byte 5 and V byte 7.
            const std::uint8_t* pair = in + (x / 2) * 4;  // Y0 U Y1 V
            put_yuv(rgb + 3 * x, pair[(x % 2) * 2], pair[1], pair[3]);
        }
    }
    return out;
}

std::expected<QImage, std::string> from_nv12(const QVideoFrame& f, int w, int h) {
    const int y_line = f.bytesPerLine(0);
    const std::uint8_t* y_plane = f.bits(0);
    const std::uint8_t* uv_plane = nullptr;
    int uv_line = y_line;
    qint64 uv_bytes = 0;
    // Chroma has half the rows, rounded up: a height of 5 needs 3.
    const int chroma_rows = (h + 1) / 2;
    if (f.planeCount() >= 2) {
        uv_plane = f.bits(1);
        uv_line = f.bytesPerLine(1);
        uv_bytes = f.mappedBytes(1);
    } else {  // one block: the chroma rows follow the luma rows
        uv_plane = y_plane + static_cast<qsizetype>(y_line) * h;
        // Negative when the block does not even hold the luma rows, which the check below then
        // refuses. At 640x480 with a stride of 640, luma takes 307200 bytes and chroma needs
        // 153600 more.
        uv_bytes = f.mappedBytes(0) - static_cast<qint64>(y_line) * h;
    }
    // A chroma row holds a U and V byte for every two pixels, so a width of 5 needs 6 bytes, one
    // more than its luma row.
    if (y_line < w || uv_line < 2 * ((w + 1) / 2) || static_cast<qint64>(y_line) * h > f.mappedBytes(0) ||
        static_cast<qint64>(uv_line) * chroma_rows > uv_bytes || uv_plane == nullptr)
        return std::unexpected(std::string("the picture is shorter than its size"));
    QImage out(w, h, QImage::Format_RGB888);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* luma = y_plane + static_cast<qsizetype>(row) * y_line;
        const std::uint8_t* chroma = uv_plane + static_cast<qsizetype>(row / 2) * uv_line;
        std::uint8_t* rgb = out.scanLine(row);
        // Each 2x2 block of pixels shares one pair: x = 2 and x = 3 both read chroma bytes 2 and
        // 3, and rows 2 and 3 both use chroma row 1.
        for (int x = 0; x < w; ++x) put_yuv(rgb + 3 * x, luma[x], chroma[(x / 2) * 2], chroma[(x / 2) * 2 + 1]);
    }
    return out;
}

// Expects a frame that is already mapped, as rgb_of() passes it; the plane pointers are valid only
// until it is unmapped.
std::expected<QImage, std::string> convert_mapped(const QVideoFrame& f) {
    const int w = f.width();
    const int h = f.height();
    const Pixel format = f.pixelFormat();
    if (format == Pixel::Format_Jpeg) {
        // A JPEG carries its own size, so the frame's width and height play no part here.
        const QImage picture = QImage::fromData(f.bits(0), f.mappedBytes(0), "JPEG");
        if (picture.isNull()) return std::unexpected(std::string("the camera's JPEG picture does not decode"));
        return picture.convertToFormat(QImage::Format_RGB888);
    }
    if (format == Pixel::Format_YUYV) return from_yuyv(f, w, h);
    if (format == Pixel::Format_NV12) return from_nv12(f, w, h);
    const QImage::Format image_format = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    if (image_format == QImage::Format_Invalid)
        return std::unexpected("the picture format " + std::to_string(static_cast<int>(format)) + " is not read");
    const int line = f.bytesPerLine(0);
    // QImage takes the pointer without knowing how many bytes lie behind it, so the length has to
    // be checked first.
    if (static_cast<qint64>(line) * h > f.mappedBytes(0))
        return std::unexpected(std::string("the picture is shorter than its size"));
    // convertToFormat copies: nothing refers to the mapped bytes afterwards.
    return QImage(f.bits(0), w, h, line, image_format).convertToFormat(QImage::Format_RGB888);
}

// The camera, its capture session and the sink live on `thread_`; the calls below hop there and
// wait. Pictures arrive there and wait in `latest_` for the scan thread.
class QtCameraStream : public CameraStream {
public:
    QtCameraStream(const QCameraDevice& device, const std::optional<QCameraFormat>& format) : thread_(new QThread) {
        thread_->setObjectName(QStringLiteral("quorvane-camera"));
        thread_->start();
        context_ = new QObject;
        context_->moveToThread(thread_);
        on_thread([&] {
            camera_ = new QCamera(device);
            // Without a readable format the camera keeps its own default, and a read may then fail
            // in convert_mapped().
            if (format) camera_->setCameraFormat(*format);
            sink_ = new QVideoSink;
            session_ = new QMediaCaptureSession;
            session_->setCamera(camera_);
            session_->setVideoSink(sink_);
            // Only the newest frame is kept, so a slow reader skips pictures and never builds up a
            // queue. The counter is what tells read_rgb() that the stored frame is new.
            QObject::connect(sink_, &QVideoSink::videoFrameChanged, context_, [this](const QVideoFrame& frame) {
                std::lock_guard lock(mutex_);
                latest_ = frame;
                ++arrived_;
                arrival_.notify_all();
            });
            QObject::connect(camera_, &QCamera::activeChanged, context_, [this](bool active) {
                std::lock_guard lock(mutex_);
                active_ = active;
                arrival_.notify_all();
            });
            // The failure is never cleared: from here on every read_rgb() of this stream returns
            // it.
            QObject::connect(camera_, &QCamera::errorOccurred, context_, [this](QCamera::Error, const QString& text) {
                std::lock_guard lock(mutex_);
                failure_ = text.isEmpty() ? std::string("the camera failed") : text.toStdString();
                arrival_.notify_all();
            });
        });
    }
    ~QtCameraStream() override {
        // The session refers to the camera and the sink, so it goes before them, and all three go
        // on their own thread while its loop still runs.
        on_thread([this] {
            camera_->stop();
            delete session_;
            delete sink_;
            delete camera_;
        });
        thread_->quit();
        thread_->wait();
        delete context_;  // its thread has ended
        delete thread_;
    }
    // The camera starts on its own time and reports a failure the same way: the start waits for
    // either, so a busy camera is told as a failed start, not as thirty failed reads.
    std::expected<void, std::string> start() override {
        std::string failed;
        bool active = false;
        // The mutex must not be held across this hop: starting can emit activeChanged on thread_,
        // whose handler takes the mutex while this thread waits for it.
        on_thread([&] {
            camera_->start();
            if (camera_->error() != QCamera::NoError) failed = camera_->errorString().toStdString();
            active = camera_->isActive();
        });
        if (!failed.empty()) return std::unexpected(failed);
        if (active) return {};
        std::unique_lock lock(mutex_);
        // The condition is tested before the first wait, so a signal that came between the hop and
        // the lock is not missed. A picture counts as a start even if activeChanged has not come
        // yet.
        arrival_.wait_for(lock, start_wait, [this] { return active_ || failure_ || arrived_ > 0; });
        if (failure_) return std::unexpected(*failure_);
        // The text repeats start_wait as a number, so the two have to change together.
        if (!active_ && arrived_ == 0) return std::unexpected(std::string("the camera did not start within 3 s"));
        return {};
    }
    std::expected<QImage, std::string> read_rgb() override {
        QVideoFrame frame;
        {
            std::unique_lock lock(mutex_);
            const bool came = arrival_.wait_for(lock, picture_wait, [this] { return arrived_ > taken_ || failure_; });
            // A failure wins over a picture that arrived but was not read.
            if (failure_) return std::unexpected(*failure_);
            if (!came) return std::unexpected(std::string("no picture from the camera within 2 s"));
            // Copying a QVideoFrame shares its buffer, so the lock is short and the conversion
            // runs outside it. With arrived_ at 7 and taken_ at 4, this takes picture 7, and 5 and
            // 6 are skipped.
            frame = latest_;
            taken_ = arrived_;
        }
        return rgb_of(frame);
    }
    // The thread and the Qt objects stay until the destructor. A read already waiting is not cut
    // short by this; it runs to its time limit unless a picture or a failure comes.
    void stop() override {
        on_thread([this] { camera_->stop(); });
    }

private:
    // Blocks until thread_ has run `f`, so the caller must be on another thread and must not hold
    // mutex_, which the handlers there need.
    template <class F>
    void on_thread(F f) {
        QMetaObject::invokeMethod(context_, std::move(f), Qt::BlockingQueuedConnection);
    }

    QThread* thread_;
    QObject* context_ = nullptr;
    QCamera* camera_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QMediaCaptureSession* session_ = nullptr;

    std::mutex mutex_;
    std::condition_variable arrival_;
    QVideoFrame latest_;
    std::uint64_t arrived_ = 0;
    std::uint64_t taken_ = 0;
    bool active_ = false;
    std::optional<std::string> failure_;
};

}  // namespace

std::optional<QCameraFormat> fastest_camera_format(const QList<QCameraFormat>& formats) {
    std::optional<QCameraFormat> best;
    const auto area = [](const QCameraFormat& f) { return static_cast<qint64>(f.resolution().width()) * f.resolution().height(); };
    for (const auto& f : formats) {
        if (!readable(f.pixelFormat())) continue;
        // 640x480 at 60 beats 1920x1080 at 30, and 1280x720 at 60 beats both. On a full tie the
        // earlier entry stays.
        if (!best || f.maxFrameRate() > best->maxFrameRate() ||
            (f.maxFrameRate() == best->maxFrameRate() && area(f) > area(*best)))
            best = f;
    }
    return best;
}

std::expected<QImage, std::string> rgb_of(const QVideoFrame& frame) {
    // map() changes the frame object, so it works on a copy that shares the buffer. The unmap
    // follows failed conversions too, because convert_mapped() returns its errors as values.
    QVideoFrame f = frame;
    if (!f.map(QVideoFrame::ReadOnly)) return std::unexpected(std::string("the picture could not be read"));
    auto rgb = convert_mapped(f);
    f.unmap();
    return rgb;
}

QtCameraSource::QtCameraSource(DeviceLayer layer) {
    if (layer == DeviceLayer::BringUpNow) bring_up_audio_devices();
}

std::expected<std::unique_ptr<CameraStream>, std::string> QtCameraSource::open(std::size_t index) {
    // The list is asked for at every open, so an index means the order of that moment and can name
    // another camera after one is plugged in or out.
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) return std::unexpected(std::string("no video input device"));
    // The message counts from one: index 2 with two cameras reads "no camera number 3".
    if (index >= static_cast<std::size_t>(cameras.size()))
        return std::unexpected("no camera number " + std::to_string(index + 1));
    const QCameraDevice& device = cameras[static_cast<qsizetype>(index)];
    // The camera is set up but not running yet; the caller has to start() the stream.
    return std::make_unique<QtCameraStream>(device, fastest_camera_format(device.videoFormats()));
}

}  // namespace quorvane::media
