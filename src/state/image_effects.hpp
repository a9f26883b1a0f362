#pragma once
// The image prefetch of the lists and the profile card, and where finished downloads are filed.
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.hpp"

namespace quorvane {

//! One download for each address that is not empty, not cached, not failed before and not
//! already on its way (an address met twice is fetched once); marks them as on their way. The
//! session token goes with a download only to the backend's own origin.
Effect fetch_missing_images(AppState& state, const std::vector<std::string>& urls);
//! As above for the profile card's avatar and banner.
Effect fetch_profile_images(AppState& state, const std::optional<std::string>& avatar,
                            const std::optional<std::string>& banner);

//! Files a finished download: the bytes into the cache, or the address into the failed set.
void image_downloaded(AppState& state, msg::AuthorizedRequestDone done);

}  // namespace quorvane
