// The reducer's small predicates on call and message records.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "records/message_records.hpp"
#include "state/rules/reducer_predicates.hpp"

namespace quorvane::api {
namespace {

// Holds just the two fields is_ringing reads, so the predicate is tested without the full call
// record.
struct Call {
    std::string status;
    bool is_caller = false;
};

struct Msg {
    std::string author_id;
    std::string body;
    std::int64_t sent_at = 0;
};

TEST(ReducerPredicates, IsRinging) {
    // Only an incoming call rings: the caller's own side does not, and the status must match
    // exactly, with no case folding or trimming.
    EXPECT_TRUE(is_ringing(Call{"ringing", false}));
    EXPECT_FALSE(is_ringing(Call{"ringing", true}));
    EXPECT_FALSE(is_ringing(Call{"Ringing", false}));
    EXPECT_FALSE(is_ringing(Call{"ringing ", false}));
    EXPECT_FALSE(is_ringing(Call{"active", false}));
}

TEST(ReducerPredicates, RecentTwinMessage) {
    const Msg m{"u1", "hi", 1'000'000};
    struct Case {
        std::vector<Msg> list;
        bool twin;
    };
    // A twin has the same author and body and lies less than 120'000 ms away on either side:
    // 1'119'999 is 119'999 after m and counts, 1'120'000 does not. One twin anywhere in the list
    // is enough.
    const std::vector<Case> cases = {
        {{}, false},
        {{{"u1", "hi", 1'119'999}}, true},
        {{{"u1", "hi", 880'001}}, true},
        {{{"u1", "hi", 1'120'000}}, false},
        {{{"u1", "hi", 880'000}}, false},
        {{{"u2", "hi", 1'000'000}}, false},
        {{{"u1", "hi!", 1'000'000}}, false},
        {{{"u2", "hi", 1'000'000}, {"u1", "hi", 1'000'001}}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(has_recent_twin_message(m, c.list), c.twin);

    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // The distance max - min does not fit in int64; wrapped around it would be -1 and pass for a
    // near twin.
    EXPECT_FALSE(has_recent_twin_message(Msg{"u1", "hi", max}, std::vector<Msg>{{"u1", "hi", min}}));
    EXPECT_TRUE(has_recent_twin_message(Msg{"u1", "hi", max}, std::vector<Msg>{{"u1", "hi", max - 5}}));
}

TEST(ReducerPredicates, WorksOnTheMessageRecord) {
    static_assert(MessageLike<Message>);
    Message a;
    a.author_id = "u1";
    a.body = "hi";
    a.sent_at = 10;
    Message b = a;
    b.id = "other";
    // The gap is 119'999 ms, the largest that still counts, and the differing id does not matter.
    b.sent_at = 119'999 + 10;
    EXPECT_TRUE(has_recent_twin_message(a, std::vector<Message>{b}));
}

TEST(ReducerPredicates, FixedTexts) {
    EXPECT_EQ(not_connected_error(), "Secure channel not connected yet");
    EXPECT_EQ(support_title(), "Support");
}

}  // namespace
}  // namespace quorvane::api
