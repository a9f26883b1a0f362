#pragma once
// Setting the user's avatar: the avatar endpoint first, and only when that fails the general
// file upload followed by "profile:setAvatarImage".
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "net/client/client.hpp"
#include "runtime/asio.hpp"

namespace quorvane::tasks {

//! The new avatar's URL, or the error: the direct attempt's own error reaches the caller only
//! inside the combined text of a failed fallback. No text is cleaned.
runtime::Task<std::expected<std::string, std::string>> set_avatar_image(client::ApiHandle client,
                                                                         std::vector<std::uint8_t> bytes,
                                                                         std::string mime);

}  // namespace quorvane::tasks
