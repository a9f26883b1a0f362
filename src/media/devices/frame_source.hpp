#pragma once
// Where the invite scanner's pictures come from: a camera opened by its index, whose stream hands
// out one picture at a time. Qt Multimedia's camera is the one that runs (qt_camera.hpp); tests
// play picture files through the same interface.
#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include <QImage>

namespace quorvane::media {

class CameraStream {
public:
    //! Dropping it stops the stream and frees the camera.
    virtual ~CameraStream() = default;
    virtual std::expected<void, std::string> start() = 0;
    //! Waits for the next picture and gives it as 8-bit RGB (`QImage::Format_RGB888`).
    virtual std::expected<QImage, std::string> read_rgb() = 0;
    virtual void stop() = 0;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    //! Opens the camera at `index` (0 the first) in its fastest format; not started yet.
    virtual std::expected<std::unique_ptr<CameraStream>, std::string> open(std::size_t index) = 0;
};

}  // namespace quorvane::media
