/*
 * Turns a dialog's choice into image bytes and a content type, checking the size first so that a
 * file found too large is not read.
 */
#include "tasks/image_pick.hpp"

#include <fstream>
#include <iterator>

#include "util/text.hpp"

namespace quorvane::tasks {

PickedImage read_picked_image(const std::optional<std::filesystem::path>& chosen, std::size_t limit) {
    PickedImage out;
    if (!chosen) return out;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*chosen, ec);
    if (ec) return out;
    // A file of exactly `limit` bytes still passes.
    if (size > limit) {
        out.kind = PickedImage::Kind::TooLarge;
        return out;
    }
    std::ifstream in(*chosen, std::ios::binary);
    if (!in) return out;
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    out.kind = PickedImage::Kind::Picked;
    // Only the name decides: "A.PNG" gives image/png, "a.gif" gives image/jpeg.
    out.mime = text::ascii_lower(chosen->string()).ends_with(".png") ? "image/png" : "image/jpeg";
    return out;
}

}  // namespace quorvane::tasks
