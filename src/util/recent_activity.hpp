#pragma once
// How long after the last sign of life a user still counts as online: the one window every
// presence rule of the client reads.
#include <cstdint>

namespace quorvane::util {

inline constexpr std::int64_t recent_activity_ms = 90'000;

//! A last-seen time above 0 and less than 90 s before `now_ms`; one in the future counts too.
constexpr bool seen_recently(std::int64_t last_seen_ms, std::int64_t now_ms) {
    if (last_seen_ms <= 0) return false;
    std::int64_t since = 0;
    // With a positive last-seen time only a clock far before the epoch overflows: long before it.
    if (__builtin_sub_overflow(now_ms, last_seen_ms, &since)) return true;
    return since < recent_activity_ms;
}

}  // namespace quorvane::util
