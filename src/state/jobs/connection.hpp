#pragma once
// Task requests of the connection area.
#include <string>
#include <variant>

namespace quorvane {

namespace job {
//! Make the shared backend client for `api_url` (trailing "/" removed); ends with
//! `ServerConnected`.
struct Connect { std::string api_url; };
}  // namespace job

using ConnectionJob = std::variant<job::Connect>;

}  // namespace quorvane
