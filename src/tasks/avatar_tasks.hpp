#pragma once
// Setting the user's avatar: the avatar endpoint first, and only when that fails the general
// file upload followed by "profile:setAvatarImage".
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "net/client/client.hpp"
#include "runtime/asio.hpp"
#include "state/areas/settings_failure.hpp"

namespace quorvane::tasks {

//! The new avatar's URL, or why not: the direct attempt's failure reaches the caller only
//! beside the failure of the fallback that followed it.
runtime::Task<std::expected<std::string, AvatarFailure>> set_avatar_image(client::ApiHandle client,
                                                                           std::vector<std::uint8_t> bytes,
                                                                           std::string mime);

}  // namespace quorvane::tasks
