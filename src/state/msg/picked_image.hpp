#pragma once
// What an image file dialog gave, for every area that opens one.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {

//! What an image file dialog gave: nothing, a file over the size limit, or the file.
struct PickedImage {
    enum class Kind : std::uint8_t { Cancelled, TooLarge, Picked };
    Kind kind = Kind::Cancelled;
    std::vector<std::uint8_t> bytes;
    std::string mime;  // "image/png" or "image/jpeg"
};

}  // namespace quorvane
