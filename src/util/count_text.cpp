/*
 * Picks the singular noun for exactly 1, so 0 takes the plural.
 */
#include "util/count_text.hpp"

namespace quorvane::text {

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n == 1 ? one : many);
}

}  // namespace quorvane::text
