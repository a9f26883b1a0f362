#pragma once
// A file to upload to the backend's file store: the attachment a send carries, and the encrypted
// one a direct message's history copy carries.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::api {

//! An attachment to upload before the send, under the file name the backend keeps.
struct FileUpload {
    std::vector<std::uint8_t> bytes;
    std::string file_name;
};

}  // namespace quorvane::api
