#pragma once
// Downloaded and local pictures, shared with the window's snapshots.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorvane {

//! Image bytes, never changed once stored: the window's snapshots share them instead of copying.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
inline SharedBytes share_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

//! The cache key prefix of media that exist only on this machine (photos and attachments sent or
//! received over a live link), followed by the message id.
inline constexpr std::string_view local_media_prefix = "vaultmedia:";

//! Downloaded avatars, banners and icons by address, and the addresses that failed (not tried
//! again). Kept across sign-out: the addresses are the same for whoever signs in next.
struct ImageState {
    std::unordered_map<std::string, SharedBytes> image_cache;
    std::unordered_set<std::string> failed_image_urls;
    std::unordered_set<std::string> images_in_flight;  // asked for, not answered yet
};

}  // namespace quorvane
