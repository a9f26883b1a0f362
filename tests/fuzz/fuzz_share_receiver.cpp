// The viewer's side of a screen share over any bytes. The first byte chooses: 0 decodes the rest
// as one JPEG frame; anything else reads the rest as channel messages, each behind a 16-bit
// little-endian length, fed to one receiver with limits small enough to be reached, and decodes
// every frame it completes. Nothing faults, no frame exceeds the receiver's limit, and every
// decoded picture is within the decode limits and exactly as large as its size says.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/screenshare/jpeg_codec.hpp"
#include "media/screenshare/share_chunks.hpp"

namespace {

using namespace quorvane;

constexpr media::DecodeLimits decode_limits{.max_width = 512, .max_height = 512, .max_pixels = 128 * 1024, .max_scans = 16};

void check_decode(std::span<const std::uint8_t> jpeg) {
    const auto image = media::decode_jpeg(jpeg, decode_limits);
    if (!image) return;
    if (image->width == 0 || image->height == 0 || image->width > decode_limits.max_width ||
        image->height > decode_limits.max_height ||
        std::uint64_t(image->width) * image->height > decode_limits.max_pixels)
        std::abort();
    if (image->rgb.size() != std::size_t(image->width) * image->height * 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] == 0) {
        check_decode(rest);
        return 0;
    }
    const media::ReceiveLimits limits{.max_frame_bytes = 4096, .max_chunks = 4};
    media::ShareReceiver receiver(limits);
    for (std::size_t at = 0; at + 2 <= rest.size();) {
        const std::size_t length = rest[at] | std::size_t(rest[at + 1]) << 8;
        at += 2;
        const auto message = rest.subspan(at, std::min(length, rest.size() - at));
        at += message.size();
        for (const auto& event : receiver.take(message)) {
            if (const auto* frame = std::get_if<api::call_event::StreamFrame>(&event)) {
                if (frame->bytes.size() > limits.max_frame_bytes) std::abort();
                check_decode(frame->bytes);
            }
        }
    }
    return 0;
}
