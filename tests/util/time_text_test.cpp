#include "util/time_text.hpp"

#include "util/env_guard.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

namespace util = quorvane::util;

namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// 2025-03-05 09:05:00 UTC.
constexpr std::int64_t kMarch5 = 1'741'165'500'000;
// The first millisecond after the usable calendar (262143-01-01 UTC) and its first day.
constexpr std::int64_t kPastLastYear = 8'210'266'876'800'000;
constexpr std::int64_t kFirstYear = -8'334'601'228'800'000;  // -262143-01-01 UTC

// US Eastern time with its daylight-saving rules, as a POSIX TZ string (no tzdata needed).
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

// Runs a test in one time zone and restores the previous zone afterwards.
class TimeZoneTest : public ::testing::Test {
protected:
    void use_zone(const char* tz) {
        zone_.emplace("TZ", tz);
        ::tzset();
    }
    void SetUp() override { use_zone("UTC"); }
    void TearDown() override {
        zone_.reset();
        ::tzset();
    }

private:
    std::optional<EnvGuard> zone_;
};

using TimeText = TimeZoneTest;

}  // namespace

TEST_F(TimeText, DaySeparatorCountsLocalCalendarDays) {
    struct Case {
        std::int64_t timestamp;
        const char* out;
    } cases[] = {
        {kMarch5, "Today"},
        {kMarch5 - 9 * kHour - 5 * kMinute, "Today"},      // local midnight
        {kMarch5 - 9 * kHour - 5 * kMinute - 1, "Yesterday"},  // one millisecond before it
        {kMarch5 - 2 * kDay, "March 3, 2025"},
        {kMarch5 + kDay, "March 6, 2025"},                 // the future shows the date
        {1'759'233'600'000, "September 30, 2025"},
        {-1, "December 31, 1969"},                         // truncated towards the earlier second
        {253'402'300'800'000, "January 1, +10000"},
        {-62'167'219'200'000, "January 1, 0000"},
        {-62'167'305'600'000, "December 31, -0001"},
        {kFirstYear, "January 1, -262143"},
        {kFirstYear - 1, ""},
        {kPastLastYear - 1, "December 31, +262142"},
        {kPastLastYear, ""},
        {std::numeric_limits<std::int64_t>::max(), ""},
        {std::numeric_limits<std::int64_t>::min(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::format_day_separator(c.timestamp, kMarch5), c.out) << c.timestamp;
    }
    EXPECT_EQ(util::format_day_separator(kMarch5, std::numeric_limits<std::int64_t>::max()), "");
}

TEST_F(TimeText, DaySeparatorJustAfterLocalMidnightIsYesterday) {
    use_zone(kEastern);
    const std::int64_t now = 1'741'237'500'000;   // 2025-03-06 00:05 EST (05:05 UTC)
    const std::int64_t sent = 1'741'236'900'000;  // 2025-03-05 23:55 EST, ten minutes earlier
    EXPECT_EQ(util::format_day_separator(sent, now), "Yesterday");
    EXPECT_EQ(util::format_day_separator(now - kDay - kHour, now), "March 4, 2025");
    use_zone("UTC");
    EXPECT_EQ(util::format_day_separator(sent, now), "Today");
}

TEST_F(TimeText, TimeOfDayAndDateTimeUseTheLocalZone) {
    EXPECT_EQ(util::format_time_of_day(kMarch5), "09:05");
    EXPECT_EQ(util::format_time_of_day(0), "00:00");
    EXPECT_EQ(util::format_time_of_day(-1), "23:59");
    EXPECT_EQ(util::format_time_of_day(kPastLastYear), "");
    EXPECT_EQ(util::format_date_time(kMarch5), "2025-03-05 09:05");
    EXPECT_EQ(util::format_date_time(253'402'300'800'000), "+10000-01-01 00:00");
    EXPECT_EQ(util::format_date_time(kPastLastYear - 1), "+262142-12-31 23:59");
    for (std::int64_t unusable : {std::int64_t{0}, std::int64_t{-1}, kPastLastYear,
                                  std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(util::format_date_time(unusable), "") << unusable;
    }

    use_zone(kEastern);
    EXPECT_EQ(util::format_time_of_day(0), "19:00");                 // the epoch, in EST
    EXPECT_EQ(util::format_date_time(kMarch5), "2025-03-05 04:05");  // EST, UTC-5
    EXPECT_EQ(util::format_date_time(1'751'371'200'000), "2025-07-01 08:00");  // EDT, UTC-4
}

// A change of zone while the client runs reaches the texts within a second, without anyone
// asking the C library to read the zone again.
TEST_F(TimeText, AChangeOfZoneShowsWithinASecond) {
    EXPECT_EQ(util::format_time_of_day(kMarch5), "09:05");
    EnvGuard eastern("TZ", kEastern);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(util::format_time_of_day(kMarch5), "04:05");
}

TEST_F(TimeText, RelativeTimeSteps) {
    struct Case {
        std::int64_t elapsed;
        const char* out;
    } cases[] = {
        {0, "Just now"},
        {59'999, "Just now"},
        {60'000, "1m ago"},
        {3'599'999, "59m ago"},
        {3'600'000, "1h ago"},
        {86'399'999, "23h ago"},
        {86'400'000, "1d ago"},
        {604'799'999, "6d ago"},
        {604'800'000, "Feb 26"},
        {-kHour, "Just now"},  // in the future
        {kMarch5 - 1'726'056'000'000, "Sep 11"},  // 2024: no year
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::format_relative_time(kMarch5 - c.elapsed, kMarch5), c.out) << c.elapsed;
    }
    EXPECT_EQ(util::format_relative_time(0, kMarch5), "");
    EXPECT_EQ(util::format_relative_time(-5, kMarch5), "");
    // Far apart timestamps neither overflow nor leave the calendar quietly.
    EXPECT_EQ(util::format_relative_time(1, std::numeric_limits<std::int64_t>::min()), "Just now");
    EXPECT_EQ(util::format_relative_time(std::numeric_limits<std::int64_t>::max(), 0), "Just now");
    EXPECT_EQ(util::format_relative_time(kPastLastYear,
                                         std::numeric_limits<std::int64_t>::max()), "");
}

TEST(TimeTextPlain, TypingLine) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(util::typing_line(Names{}), std::nullopt);
    EXPECT_EQ(util::typing_line(Names{"Ann"}), "Ann is typing\u2026");
    EXPECT_EQ(util::typing_line(Names{"Ann", "Bo"}), "Ann and Bo are typing\u2026");
    EXPECT_EQ(util::typing_line(Names{"Ann", "Bo", "Cy"}), "Several people are typing\u2026");
}

TEST(TimeTextPlain, PresenceStatusText) {
    const std::int64_t now = kMarch5;
    struct Case {
        const char* status;
        std::int64_t last_seen;
        const char* out;
    } cases[] = {
        {"  DND \t", 0, "dnd"},
        {"Away", 0, "away"},
        {"\u00A0Online\u2003", 0, "online"},  // Unicode white space is trimmed
        {"ÄWAY", 0, "Äway"},                  // only ASCII letters are lower-cased
        {"", now - 89'999, "online"},
        {"", now - 90'000, "offline"},
        {"  ", now - 10, "online"},
        {"", now + kHour, "online"},  // last seen in the future
        {"", 0, "offline"},
        {"", -5, "offline"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::presence_status_text(c.status, c.last_seen, now), c.out) << c.status;
    }
}

TEST(TimeTextPlain, IsPresenceOnline) {
    const std::int64_t now = kMarch5;
    const std::int64_t recent = now - 1'000;
    struct Case {
        const char* status;
        std::int64_t last_seen;
        bool online;
    } cases[] = {
        {"online", 0, true},       {"idle", 0, true},          {"dnd", 0, true},
        {"offline", recent, false}, {"invisible", recent, false},
        {"Online", 0, false},      // no case folding, no last-seen time
        {"Online", recent, true},  // unknown text falls back to last seen
        {" online", 0, false},     // no trimming
        {"", now - 89'999, true},  {"", now - 90'000, false}, {"", -1, false},
        {"away", now + kHour, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::is_presence_online(c.status, c.last_seen, now), c.online)
            << c.status << " " << c.last_seen;
    }
    // A clock far behind the last-seen time counts as "seen in the future", without overflow.
    EXPECT_TRUE(util::is_presence_online("", 1, std::numeric_limits<std::int64_t>::min()));
}
