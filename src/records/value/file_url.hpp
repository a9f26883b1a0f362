#pragma once
// The backend URL of a stored file.
#include <string>
#include <string_view>

namespace quorvane::api {

//! An absolute http(s) reference unchanged; otherwise the key (a leading "/files/" or "files/"
//! removed) after `base_url` and "/files/". A blank reference gives "".
std::string file_url(std::string_view base_url, std::string_view reference);

}  // namespace quorvane::api
