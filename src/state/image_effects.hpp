#pragma once
// The image prefetch of the lists and the profile card, and where finished downloads are filed.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "state/msg/results.hpp"

namespace quorvane {

//! Something a message shows: the key its bytes are filed under in the image cache (an address,
//! or a "vaultmedia:" key of media kept only on this machine) and, for an encrypted attachment,
//! the key and nonce that open the download. A picture of a person or a server comes only from
//! the backend's own origin: another user's record may name any host, and fetching from it
//! would tell that host who looks and when. Its download keeps within `picture_body_limit` and
//! `picture_timeout`.
struct MediaItem {
    std::string key;
    std::optional<std::string> att_key;
    std::optional<std::string> att_nonce;
    bool picture = false;
};

//! The largest picture of a person or a server that is downloaded, and how long its download may
//! take from the first byte sent to the last byte read.
inline constexpr std::size_t picture_body_limit = std::size_t{8} << 20;
inline constexpr std::chrono::seconds picture_timeout{20};

//! One download for each address that is not empty, not cached, not failed before and not
//! already on its way (an address met twice is fetched once); marks them as on their way. The
//! session token goes with a download only to the backend's own origin.
Effect fetch_missing_media(AppState& state, const std::vector<MediaItem>& items);
//! As above for avatars, banners and icons: each a picture (`MediaItem::picture`).
Effect fetch_missing_images(AppState& state, const std::vector<std::string>& urls);
//! As above for the profile card's avatar and banner.
Effect fetch_profile_images(AppState& state, const std::optional<std::string>& avatar,
                            const std::optional<std::string>& banner);

//! Files a finished download: the bytes into the cache, or the address into the failed set.
void image_downloaded(AppState& state, msg::AuthorizedRequestDone done);

}  // namespace quorvane
