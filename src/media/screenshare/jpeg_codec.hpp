#pragma once
// The JPEG frames of a screen share, on libjpeg: 8-bit RGB in, quality 55 out; and the viewer's
// decode, which refuses a picture beyond the limits before it allocates for it, so a peer cannot
// make the viewer hold more than one bounded frame.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "records/share_feed.hpp"

namespace quorvane::media {

inline constexpr int share_jpeg_quality = 55;

//! What a received frame may decode to. The sharer sends at most 1280 wide; a tall window may
//! be high, but never beyond these.
struct DecodeLimits {
    std::uint32_t max_width = 4096;
    std::uint32_t max_height = 4096;
    std::uint64_t max_pixels = 8ull * 1024 * 1024;
    //! Progressive pictures are decoded scan by scan; a hostile one may hold thousands.
    int max_scans = 64;
};

//! Encodes `rgb` (`width` × 3 bytes a row) at `quality`. An error text for an empty picture or
//! a size libjpeg refuses.
std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                                  std::uint32_t height, int quality = share_jpeg_quality);

//! Decodes one frame into 8-bit RGB. An error text for bytes that are no JPEG, a picture beyond
//! `limits`, or a broken stream.
std::expected<api::ShareImage, std::string> decode_jpeg(std::span<const std::uint8_t> jpeg, const DecodeLimits& limits = {});

}  // namespace quorvane::media
