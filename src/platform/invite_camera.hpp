#pragma once
// The camera of the invite scanner as the core starts it: one blocking scan, run on a thread of
// its own, that reports camera pictures, the text of a read QR code or a failure. The core never
// includes the camera library; the window side installs the scanner that runs (Qt Multimedia and
// ZXing, media/devices/camera_scan.hpp).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace quorvane::platform {

//! One camera picture in which no code was read, as a JPEG file.
struct ScanPreview {
    std::vector<std::uint8_t> jpeg;
};
//! The text of a read code; the scan ends with it.
struct ScanCode {
    std::string text;
};
//! The camera cannot be used; the scan ends with it.
struct ScanFailure {
    enum class Kind : std::uint8_t {
        NoSupport,   // this client was built without a camera
        NoCamera,    // none opened: `detail` the camera library's words
        NotStarted,  // its stream did not start: `detail` why
        ReadFailed,  // its pictures could not be read, again and again: `detail` the last reason
        NoThread,    // the scan's thread did not start: `detail` the system's words
    };
    Kind kind = Kind::NoCamera;
    std::string detail{};
    bool operator==(const ScanFailure&) const = default;
};
using ScanEvent = std::variant<ScanPreview, ScanCode, ScanFailure>;

//! Hands one event on; false when nobody receives any more.
using ScanSink = std::function<bool(ScanEvent)>;

class InviteCamera {
public:
    virtual ~InviteCamera() = default;
    //! Scans on the caller's thread until a code is read, the camera fails, `stop` is set (looked
    //! at once per picture) or `sink` refuses a picture.
    virtual void scan(const ScanSink& sink, const std::atomic<bool>& stop) = 0;
};

using InviteCameraHandle = std::shared_ptr<InviteCamera>;

}  // namespace quorvane::platform
