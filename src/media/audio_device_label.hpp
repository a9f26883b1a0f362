#pragma once
// Readable labels for raw device names of the form plugin:CARD=card,DEV=n ("hw:CARD=PCH,DEV=0"
// reads "PCH (direct hardware)"); names of other forms come back as they are.
#include <string>
#include <string_view>

namespace quorvane::media {

std::string audio_device_label(std::string_view name);

}  // namespace quorvane::media
