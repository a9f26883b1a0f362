#pragma once
// The next place of a new role or category is one above the highest "position" of its list.
#include <cstdint>
#include <optional>
#include <span>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! The largest "position" among REST items, each read as a number (numeric texts parsed, anything
//! else 0) and cut toward zero with saturation; none for an empty list.
std::optional<std::int64_t> highest_position(std::span<const RestValue> items);

//! The position a new item of the list gets: one above the highest, 1 for an empty list. Stays at
//! the largest 64-bit value instead of overflowing past it.
std::int64_t next_position(std::span<const RestValue> items);

}  // namespace quorvane::api
