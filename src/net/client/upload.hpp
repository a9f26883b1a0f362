#pragma once
// Uploads one file to the backend's file store and gives back its storage key.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "net/client/client.hpp"

namespace quorvane::client {

//! Largest upload, in bytes (25 MiB).
inline constexpr std::size_t max_upload_bytes = 26'214'400;

//! POSTs `bytes` to "<base>/files" as the multipart part "file" named `file_name`. Size and kind
//! (by extension) are checked first, before anything is sent.
runtime::Task<std::expected<std::string, std::string>> upload_file(std::vector<std::uint8_t> bytes,
                                                                    std::string file_name, ApiHandle client);

//! The refusal of a file by its size or kind, or none when it may be uploaded.
std::optional<std::string> upload_refusal(std::size_t size, std::string_view file_name);

}  // namespace quorvane::client
