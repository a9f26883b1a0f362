#pragma once
// What a captured picture goes through before it is encoded: the pointer painted in as a yellow
// dot, the width brought down to at most 1280 by bilinear scaling, the alpha dropped.
#include <cstdint>
#include <vector>

#include "media/screenshare/x11_screen.hpp"

namespace quorvane::media {

inline constexpr std::uint32_t share_max_width = 1280;

//! Paints the pointer at (`px`, `py`) of the picture: a yellow dot of radius 5 inside a dark
//! ring 2 pixels wide, only where it lies on the picture.
void paint_pointer(RgbaImage& image, std::int64_t px, std::int64_t py);

//! The size a picture is sent at: no wider than 1280, the height kept in proportion (at least 1).
std::pair<std::uint32_t, std::uint32_t> share_size(std::uint32_t width, std::uint32_t height);

//! The picture at `width` × `height` (bilinear), as 8-bit RGB.
std::vector<std::uint8_t> scaled_rgb(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

}  // namespace quorvane::media
