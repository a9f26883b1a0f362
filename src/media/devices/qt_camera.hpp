#pragma once
// The invite scanner's camera on Qt Multimedia: the camera of an index in its fastest format,
// whose pictures a video sink collects on a thread of the stream's own (Qt Multimedia objects
// need an event loop). The scan thread waits for each picture and converts it to RGB itself, off
// the rendering hardware layer, which Qt's own conversion would bring up on that thread.
#include <expected>
#include <optional>
#include <string>

#include <QCameraFormat>
#include <QList>
#include <QVideoFrame>

#include "media/devices/audio_device_list.hpp"
#include "media/devices/frame_source.hpp"

namespace quorvane::media {

//! Of the formats a picture can be converted from (MJPEG, YUYV, NV12, raw RGB and BGR), the one
//! with the highest frame rate, the larger picture on a tie; none when the camera offers none.
std::optional<QCameraFormat> fastest_camera_format(const QList<QCameraFormat>& formats);

//! A camera picture as 8-bit RGB; an error for a format it does not read or a picture it cannot map.
std::expected<QImage, std::string> rgb_of(const QVideoFrame& frame);

class QtCameraSource : public FrameSource {
public:
    //! Create it on the UI thread: the device layer comes up on the thread that first asks it.
    explicit QtCameraSource(DeviceLayer layer = DeviceLayer::BringUpNow);
    std::expected<std::unique_ptr<CameraStream>, std::string> open(std::size_t index) override;
};

}  // namespace quorvane::media
