#pragma once
// An attachment as a send carries it; apart from the message jobs so that the encryption area's
// messages, which carry one too, do not parse them.
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::job {

//! An attachment to upload before the send, under the file name the backend keeps.
struct Upload {
    std::vector<std::uint8_t> bytes;
    std::string file_name;
};

}  // namespace quorvane::job
