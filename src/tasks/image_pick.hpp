#pragma once
// What an image file dialog's choice becomes: the file's bytes and content type, or the refusal
// of a file over the size limit. The dialog itself is the window's.
#include <cstddef>
#include <filesystem>
#include <optional>

#include "state/msg/servers.hpp"

namespace quorvane::tasks {

//! The largest server icon, in bytes (2 MiB).
inline constexpr std::size_t max_server_icon_bytes = 2'097'152;

//! The chosen file (none when the dialog was cancelled): its bytes with "image/png" when the
//! lower-cased path ends in ".png" and "image/jpeg" otherwise; TooLarge above `limit` bytes;
//! a file that cannot be read counts as cancelled.
PickedImage read_picked_image(const std::optional<std::filesystem::path>& chosen,
                              std::size_t limit = max_server_icon_bytes);

}  // namespace quorvane::tasks
