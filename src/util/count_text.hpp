#pragma once
// A count in words, for every line of the window that states one.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::text {

//! A count with its noun in agreement: "1 channel", "0 channels", "2 channels".
std::string counted(std::uint64_t n, std::string_view one, std::string_view many);

}  // namespace quorvane::text
