#pragma once
// The invite scanner's camera thread: it opens the first camera, reads at most five pictures a
// second, looks for a QR code in each (ZXing), hands out every picture without one as a JPEG
// preview, and ends with the first code read, a failure, the stop flag or a gone receiver.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "media/devices/frame_source.hpp"
#include "platform/invite_camera.hpp"

namespace quorvane::media {

//! Consecutive failed reads after which the scan gives up.
inline constexpr int max_failed_camera_reads = 30;
//! JPEG quality of the previews.
inline constexpr int scan_preview_quality = 70;

struct ScanTiming {
    //! At most one picture per period; the work on a picture counts against it.
    std::chrono::milliseconds period{200};
};
inline constexpr ScanTiming shipped_scan_timing{};

//! The text of the first QR code that decodes in `picture`; none when no code decodes.
std::optional<std::string> read_qr_code(const QImage& picture);

//! `picture` as a JPEG file at `quality` (0 to 100); none when it cannot be encoded.
std::optional<std::vector<std::uint8_t>> encode_jpeg(const QImage& picture, int quality);

//! Scans with the first camera of `source` on the caller's thread, reporting through `sink`.
void camera_thread(FrameSource& source, const platform::ScanSink& sink, const std::atomic<bool>& stop,
                   ScanTiming timing = shipped_scan_timing);

//! The scanner the core starts: `camera_thread` over one source of pictures.
class CameraScanner : public platform::InviteCamera {
public:
    explicit CameraScanner(std::shared_ptr<FrameSource> source, ScanTiming timing = shipped_scan_timing)
        : source_(std::move(source)), timing_(timing) {}
    void scan(const platform::ScanSink& sink, const std::atomic<bool>& stop) override {
        camera_thread(*source_, sink, stop, timing_);
    }

private:
    std::shared_ptr<FrameSource> source_;
    ScanTiming timing_;
};

}  // namespace quorvane::media
