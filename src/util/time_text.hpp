#pragma once
// Short texts for timestamps and presence: day separators, message times, ages such as
// "5m ago", full date-times, the typing line and the online state of a user. Timestamps are
// milliseconds since the Unix epoch; local time follows the process time zone (TZ) at the
// moment of the call, and every text is English whatever the process locale.
//
// Each function that depends on the current time takes it as `now_ms`.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvane::util {

//! The system clock in milliseconds since the epoch.
std::int64_t now_millis();

//! "Today", "Yesterday" or "March 5, 2025"; empty outside the calendar range.
std::string format_day_separator(std::int64_t timestamp_ms, std::int64_t now_ms);

//! Local "HH:MM"; empty outside the calendar range.
std::string format_time_of_day(std::int64_t timestamp_ms);

//! Local "YYYY-MM-DD HH:MM" for a timestamp above 0; otherwise empty.
std::string format_date_time(std::int64_t timestamp_ms);

//! "Just now", "5m ago", "3h ago", "2d ago" or "Mar 5"; empty for a timestamp of 0 or less.
std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms);

//! "A is typing…", "A and B are typing…", "Several people are typing…", or nothing.
std::optional<std::string> typing_line(std::span<const std::string> names);

//! The trimmed, ASCII-lower-cased status; when empty, "online" or "offline" from last seen.
std::string presence_status_text(std::string_view status, std::int64_t last_seen_ms,
                                 std::int64_t now_ms);

//! Whether the user counts as online: by the exact status, else by a recent last-seen time.
bool is_presence_online(std::string_view status, std::int64_t last_seen_ms, std::int64_t now_ms);

}  // namespace quorvane::util
