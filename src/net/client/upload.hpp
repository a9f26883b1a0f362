#pragma once
// Uploads one file to the backend's file store and gives back its storage key.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/client/client.hpp"

namespace quorvane::client {

//! Largest upload, in bytes (25 MiB).
inline constexpr std::size_t max_upload_bytes = 26'214'400;

//! POSTs `bytes` to "<base>/files" as the multipart part "file" named `file_name`. Size and kind
//! (by extension) are checked first, before anything is sent: a refusal of them is Local.
runtime::Task<std::expected<std::string, Failure>> upload_file(std::vector<std::uint8_t> bytes,
                                                                    std::string file_name, ApiHandle client);

//! The refusal of a file by its size or kind, or none when it may be uploaded.
std::optional<std::string> upload_refusal(std::size_t size, std::string_view file_name);

// Shared by upload_file and upload_avatar: one file sent as a multipart form.
namespace detail {
struct MultipartReply {
    api::RestValue json;  // the reply's whole text read as JSON
    std::string text;     // that text as it came
};
//! POSTs `bytes` to base URL + `path` as the one multipart part `part_name`, whose file name is
//! `file_name` (a quote, CR or LF in it escaped) and whose type follows that name's extension.
//! The reply of a 2xx answer, else why not: the transport's failure, the refusal
//! ("<status>: <error text>") or a reply that could not be read ("bad json: ...").
runtime::Task<std::expected<MultipartReply, Failure>> post_multipart(ApiHandle client, std::string path,
                                                                          std::string part_name,
                                                                          std::vector<std::uint8_t> bytes,
                                                                          std::string file_name);
}  // namespace detail

}  // namespace quorvane::client
