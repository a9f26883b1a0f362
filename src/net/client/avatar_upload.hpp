#pragma once
// The avatar's own upload: one multipart POST of the part "avatar" to "/users/me/avatar", whose
// reply names the new picture.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "net/client/client.hpp"

namespace quorvane::client {

//! Largest avatar sent directly, in bytes (8 MiB).
inline constexpr std::size_t max_avatar_bytes = 8'388'608;

//! The picture URL named by the first of the reply's avatar keys that holds a non-empty text,
//! through `file_url`; none when the value is not an object or no key holds one.
std::optional<std::string> avatar_url_from_reply(const ApiClient& client, const api::RestValue& reply);

//! POSTs the picture as `file_name`; the URL the reply names (possibly empty), or why not.
runtime::Task<std::expected<std::string, Failure>> upload_avatar(ApiHandle client, std::vector<std::uint8_t> bytes,
                                                                      std::string file_name);

}  // namespace quorvane::client
