/*
 * Turns millisecond timestamps and presence data into short display texts. Each calendar text goes
 * through to_local, which floors to whole seconds, refreshes the time zone, converts, and gives
 * nothing outside the year range; the formatters turn that nothing into an empty string. The day
 * separator also converts both dates to day numbers and subtracts them. The one thing remembered
 * between calls is the second of the last time zone look, an atomic shared by all threads. The
 * presence functions fall back on seen_recently when the status does not decide.
 */
#include "util/time_text.hpp"

#include "util/recent_activity.hpp"
#include "util/text.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <limits>

namespace quorvane::util {

namespace {

static_assert(sizeof(std::time_t) >= 8, "timestamps need a 64-bit time_t");

// The usable calendar: years of about +-262 000, as the views' date library accepts.
constexpr std::int64_t kMinYear = -262143;
constexpr std::int64_t kMaxYear = 262142;

constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations{
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct LocalTime {
    std::int64_t year = 0;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
};

// C++ division truncates towards zero, so an inexact quotient of operands with unlike signs is
// lowered by one: -1 by 1000 gives 0, then -1. Times before 1970 and negative years need this. b
// must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// a - b, clamped instead of overflowing.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) {
        // a - b can pass the upper limit only when b is negative and the lower one only when it is
        // not, so the sign of b alone picks the limit.
        return b < 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return out;
}

// localtime_r does not re-read the zone on its own. tzset does, but with a look at the zone's file
// each time (a system call): once a second follows a change of zone soon enough, and a
// conversation of thousands of messages formats its times with one look.
void follow_time_zone() {
    static std::atomic<std::int64_t> looked_at{std::numeric_limits<std::int64_t>::min()};
    using namespace std::chrono;
    const std::int64_t second = duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
    // The exchange stores the new second and hands back the old one in a single step, so of
    // several threads arriving in the same new second one runs tzset. The initial minimum makes
    // the first call look.
    if (looked_at.exchange(second, std::memory_order_relaxed) != second) ::tzset();
}

// The local calendar time of a timestamp, or nothing outside the usable calendar.
std::optional<LocalTime> to_local(std::int64_t timestamp_ms) {
    // Milliseconds are truncated towards the earlier second.
    const std::time_t seconds = floor_div(timestamp_ms, 1000);
    follow_time_zone();
    std::tm tm{};
    // localtime_r fails when the year does not fit the int in tm_year. A year that fits is widened
    // before 1900 is added, so the sum cannot overflow.
    if (::localtime_r(&seconds, &tm) == nullptr) return std::nullopt;
    const std::int64_t year = std::int64_t{tm.tm_year} + 1900;
    if (year < kMinYear || year > kMaxYear) return std::nullopt;
    return LocalTime{year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last and gives January and February to
    // the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, mp 10, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    // The first term is the number of days before month mp, with March as 0: April gives 31, May
    // 61.
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string two_digits(int value) {
    // Right only for 0..99. The braces build the string from two characters, so 7 gives "07".
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Four digits for years 0..9999; a sign for the others ("+10000", "-0001").
std::string format_year(std::int64_t year) {
    const std::int64_t magnitude = year < 0 ? -year : year;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    if (year < 0) return "-" + digits;
    if (year > 9999) return "+" + digits;
    return digits;
}

}  // namespace

std::int64_t now_millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string format_day_separator(std::int64_t timestamp_ms, std::int64_t now_ms) {
    const auto then = to_local(timestamp_ms);
    const auto today = to_local(now_ms);
    if (!then || !today) return {};
    // Calendar dates are compared, not elapsed hours: 23:59 and 00:01 two minutes later are one
    // day apart. A date after today gives a negative count and so the full date.
    const std::int64_t days = days_from_civil(today->year, today->month, today->day) -
                              days_from_civil(then->year, then->month, then->day);
    if (days == 0) return "Today";
    if (days == 1) return "Yesterday";
    std::string out(kMonthNames[static_cast<std::size_t>(then->month - 1)]);
    out += ' ';
    out += std::to_string(then->day);
    out += ", ";
    out += format_year(then->year);
    return out;
}

std::string format_time_of_day(std::int64_t timestamp_ms) {
    const auto local = to_local(timestamp_ms);
    if (!local) return {};
    return two_digits(local->hour) + ":" + two_digits(local->minute);
}

std::string format_date_time(std::int64_t timestamp_ms) {
    if (timestamp_ms <= 0) return {};
    const auto local = to_local(timestamp_ms);
    if (!local) return {};
    return format_year(local->year) + "-" + two_digits(local->month) + "-" +
           two_digits(local->day) + " " + two_digits(local->hour) + ":" + two_digits(local->minute);
}

std::string format_relative_time(std::int64_t timestamp_ms, std::int64_t now_ms) {
    if (timestamp_ms <= 0) return {};
    // The timestamp is above 0 here, so only a very negative now_ms can overflow; it clamps to the
    // minimum and reads "Just now".
    const std::int64_t elapsed = saturating_sub(now_ms, timestamp_ms);
    constexpr std::int64_t minute = 60'000;
    constexpr std::int64_t hour = 60 * minute;
    constexpr std::int64_t day = 24 * hour;
    // The future counts as "Just now".
    if (elapsed < minute) return "Just now";
    // Each test relies on the ones before it, and the division drops the remainder: 90 minutes is
    // past the hour limit and reads "1h ago". From exactly seven days on, the month and day are
    // shown, without a year.
    if (elapsed < hour) return std::to_string(elapsed / minute) + "m ago";
    if (elapsed < day) return std::to_string(elapsed / hour) + "h ago";
    if (elapsed < 7 * day) return std::to_string(elapsed / day) + "d ago";
    const auto local = to_local(timestamp_ms);
    if (!local) return {};
    std::string out(kMonthAbbreviations[static_cast<std::size_t>(local->month - 1)]);
    out += ' ';
    out += std::to_string(local->day);
    return out;
}

std::optional<std::string> typing_line(std::span<const std::string> names) {
    switch (names.size()) {
        case 0:
            return std::nullopt;
        case 1:
            return names[0] + " is typing\u2026";
        case 2:
            return names[0] + " and " + names[1] + " are typing\u2026";
        default:
            return "Several people are typing\u2026";
    }
}

std::string presence_status_text(std::string_view status, std::int64_t last_seen_ms,
                                 std::int64_t now_ms) {
    // Trimming comes before the empty test, so a status of blanks alone also falls back on last
    // seen. Any other text is returned even when it is no known status.
    std::string normalized = text::ascii_lower(text::trim(status));
    if (!normalized.empty()) return normalized;
    return seen_recently(last_seen_ms, now_ms) ? "online" : "offline";
}

bool is_presence_online(std::string_view status, std::int64_t last_seen_ms, std::int64_t now_ms) {
    // The status is compared as it stands, without the trimming and folding of
    // presence_status_text: "DND" matches nothing here and last seen decides.
    if (status == "online" || status == "idle" || status == "dnd") return true;
    if (status == "offline" || status == "invisible") return false;
    return seen_recently(last_seen_ms, now_ms);
}

}  // namespace quorvane::util
