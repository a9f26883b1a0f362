// What the friend list costs the client when a friend's display name runs to 10 MB: the heap of
// the client's thread (the test's own, where the harness runs the client; the backend serves from
// threads of its own) counted by this program's operator new while the list is read.
#include <string>

#include <gtest/gtest.h>

#include "net/dispatch/social_harness.hpp"
#include "net/thread_heap.hpp"
#include "records/value/json_text_cut.hpp"

namespace quorvane::testing {
namespace {

constexpr std::size_t long_name_bytes = std::size_t{10} << 20;

class FriendListMemory : public SocialHarness {
protected:
    FriendListMemory() {
        // Written into the world: the backend's routes refuse such a name.
        seed([](fixtures::SocialState& s) {
            s.add_user("long", "long", {}, {{"display_name", std::string(long_name_bytes, 'n')}});
            s.befriend("me", "long");
        });
    }

    //! The call, and the most this thread's heap held above its start while the call ran.
    std::pair<client::Outcome, long long> watched_call(const std::string& name) {
        thread_heap::watch();
        auto outcome = call(name);
        return {std::move(outcome), thread_heap::stop()};
    }
};

// The name is cut as the reply comes in: the client never holds it whole, not even once.
TEST_F(FriendListMemory, ATenMegabyteNameIsNeverHeldWhole) {
    auto [outcome, peak] = watched_call("friends:listFriends");
    ASSERT_TRUE(outcome && outcome->kind == api::BackendReply::Kind::Value);
    const auto* friends = outcome->value.as_array();
    ASSERT_TRUE(friends != nullptr && friends->size() == 1);
    const auto* name = friends->front().as_object()->at("displayName").as_string();
    ASSERT_TRUE(name != nullptr);
    EXPECT_EQ(*name, std::string(api::reply_string_limit, 'n'));
    // A few copies of the cut name along the road at most, never the name itself.
    EXPECT_LT(peak, static_cast<long long>(16 * api::reply_string_limit)) << "held " << peak << " bytes at the peak";
}

}  // namespace
}  // namespace quorvane::testing
