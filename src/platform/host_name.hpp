#pragma once
// The name this machine goes by on the network.
#include <string>

namespace quorvane::platform {

//! The host name (gethostname), or "device" when there is none.
std::string host_name();

}  // namespace quorvane::platform
