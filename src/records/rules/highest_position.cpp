/*
 * Finds the maximum "position" of a list and the place after it, keeping an empty list distinct
 * from one whose highest is 0.
 */
#include "records/rules/highest_position.hpp"

#include <algorithm>
#include <limits>

#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

std::optional<std::int64_t> highest_position(std::span<const RestValue> items) {
    std::optional<std::int64_t> highest;
    for (const auto& item : items) {
        const std::int64_t position = saturating_i64(json_first_number(item, {"position"}));
        // The first item counts whatever its sign, so positions -5 and -2 give -2, and
        // next_position then gives -1.
        highest = highest ? std::max(*highest, position) : position;
    }
    return highest;
}

std::int64_t next_position(std::span<const RestValue> items) {
    const auto highest = highest_position(items);
    if (!highest) return 1;
    return *highest == std::numeric_limits<std::int64_t>::max() ? *highest : *highest + 1;
}

}  // namespace quorvane::api
