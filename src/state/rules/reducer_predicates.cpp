#include "state/rules/reducer_predicates.hpp"

namespace quorvane::api {

bool within_twin_window(std::int64_t a, std::int64_t b) {
    // In unsigned arithmetic, so that times at the far ends of the range cannot overflow.
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    const std::uint64_t gap = a >= b ? ua - ub : ub - ua;
    return gap < 120'000;
}

std::string not_connected_error() { return "Secure channel not connected yet"; }

std::string support_title() { return "Support"; }

}  // namespace quorvane::api
