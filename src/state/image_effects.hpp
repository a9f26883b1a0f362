#pragma once
// The image prefetch of the lists and the profile card, and where finished downloads are filed.
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "state/msg/results.hpp"

namespace quorvane {

//! Something a message shows: the key its bytes are filed under in the image cache (an address,
//! or a "vaultmedia:" key of media kept only on this machine) and, for an encrypted attachment,
//! the key and nonce that open the download.
struct MediaItem {
    std::string key;
    std::optional<std::string> att_key;
    std::optional<std::string> att_nonce;
};

//! One download for each address that is not empty, not cached, not failed before and not
//! already on its way (an address met twice is fetched once); marks them as on their way. The
//! session token goes with a download only to the backend's own origin.
Effect fetch_missing_images(AppState& state, const std::vector<std::string>& urls);
//! As above for the media of messages. Local "vaultmedia:" keys are never downloaded: their
//! bytes exist only in the cache.
Effect fetch_missing_media(AppState& state, const std::vector<MediaItem>& items);
//! As above for the profile card's avatar and banner.
Effect fetch_profile_images(AppState& state, const std::optional<std::string>& avatar,
                            const std::optional<std::string>& banner);

//! Files a finished download: the bytes into the cache, or the address into the failed set.
void image_downloaded(AppState& state, msg::AuthorizedRequestDone done);

}  // namespace quorvane
