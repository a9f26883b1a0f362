#include "records/value/ban_refusal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/time_text.hpp"

using namespace quorvane;

// A ban's refusal says so, with its end in local time when the reply gives one under any of the
// keys the backend uses (milliseconds, or seconds); any other refusal is no ban.
TEST(BanRefusal, TheWordsOfABan) {
    const std::string end = util::format_date_time(1'900'000'000'000);
    struct Case {
        const char* body;
        std::optional<std::string> text;
    } cases[] = {
        {R"({"error":"This account is banned"})", "This account is banned"},
        {R"({"error":"This account is banned","ban_expires_at":1900000000000})", "This account is banned until " + end},
        {R"({"error":"Forbidden","banned":true,"bannedUntil":1900000000})", "This account is banned until " + end},
        {R"({"banned":true,"banExpiresAt":0})", "This account is banned"},
        {R"({"error":"This account is banned","banned_until":-5})", "This account is banned"},
        {R"({"error":"You cannot change your own account"})", std::nullopt},
        {R"({"banned":false,"error":"Staff only"})", std::nullopt},
        {"This account is banned", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(api::ban_refusal_text(c.body), c.text) << c.body;
}
