/*
 * Feeds hand-built backend replies to the delivery functions and checks what each one pushes into
 * the app channel, what it logs and what it returns. A test makes a Channel, passes its sender to
 * a delivery call, then drains the queue and picks out the message type it cares about. The return
 * value says whether the subscription goes on: it stays true for errors and ignored replies, and
 * turns false when a push finds the channel closed.
 */
#include "rt/subscriptions/delivery.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/channel.hpp"
#include "util/log.hpp"

using namespace quorvane;
using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;

namespace {

// Both ends of an app channel in one place. The sender `tx` is a reference into `ends`, so a
// copied Channel would still send through the original's sender: pass it by reference.
struct Channel {
    std::pair<AppSender, runtime::Receiver<StateMsg>> ends = runtime::make_channel<StateMsg>();
    AppSender& tx = ends.first;
    // Takes only what is already queued and never waits, so call it after the delivery calls have
    // returned. A message that is not a ResultMsg makes std::get throw, which fails the test.
    std::vector<ResultMsg> drain() {
        std::vector<ResultMsg> out;
        while (auto m = ends.second.try_recv()) out.push_back(std::get<ResultMsg>(std::move(*m)));
        return out;
    }
};

// Keeps the messages of one type, in arrival order, and silently drops the rest, so a size check
// on the result says nothing about other types. The results are copies and outlive a temporary
// passed in.
template <class Msg>
std::vector<Msg> of(const std::vector<ResultMsg>& msgs) {
    std::vector<Msg> out;
    for (const auto& m : msgs)
        if (const auto* x = std::get_if<Msg>(&m)) out.push_back(*x);
    return out;
}

}  // namespace

TEST(Delivery, BackendErrorsWriteOneLineAndKeepTheState) {
    struct Case {
        BackendReply reply;
        const char* line;
    } cases[] = {
        {BackendReply::error_message("Nope"), "[net] friends:listFriends returned an error (state kept): Nope\n"},
        {BackendReply::error_data(BackendValue{BackendObject{{"code", 5}}}),
         "[net] friends:listFriends returned an error (state kept): Object({\"code\": Int64(5)})\n"},
        {BackendReply::error_data(BackendValue{}), "[net] friends:listFriends returned an error (state kept): Null\n"},
    };
    for (auto& c : cases) {
        Channel ch;
        // Made afresh for each reply, so the text compared below holds that reply's line alone and
        // a second line would break the match.
        const log::Capture captured;
        EXPECT_TRUE(delivery::deliver_friends("friends:listFriends", c.reply, ch.tx));
        EXPECT_EQ(captured.text(), c.line);
        // An empty queue is what "state kept" means here: no message, hence nothing for the state
        // to replace its list with.
        EXPECT_TRUE(ch.drain().empty());
    }
}

TEST(Delivery, ListRepliesKeepObjectItemsAndDeliverEmptyListsForOtherShapes) {
    Channel ch;
    // Of these four items the number and the text are dropped; the empty object and the one with a
    // userId stay, which gives the two friends expected below.
    BackendValue mixed{BackendArray{1, BackendObject{}, "x", BackendObject{{"userId", "u2"}}}};
    EXPECT_TRUE(delivery::deliver_friends("friends:listFriends", BackendReply::ok(mixed), ch.tx));
    // Null is no list, yet it still pushes a message with an empty one, unlike an error reply,
    // which pushes nothing.
    EXPECT_TRUE(delivery::deliver_friends("friends:listFriends", BackendReply::ok(BackendValue{}), ch.tx));
    EXPECT_TRUE(delivery::deliver_roles("roles:listRoles", BackendReply::ok(BackendValue{BackendObject{}}), ch.tx, ""));
    EXPECT_TRUE(delivery::deliver_blocked_users(
        "friends:listBlocked", BackendReply::ok(BackendValue{BackendArray{BackendObject{{"userId", "b"}}}}), ch.tx));
    auto msgs = ch.drain();
    auto friends = of<msg::FriendsLoaded>(msgs);
    ASSERT_EQ(friends.size(), 2u);
    ASSERT_EQ(friends[0].friends.size(), 2u);
    EXPECT_EQ(friends[0].friends[0], api::decode_friend(BackendObject{}));  // every field at its default
    EXPECT_TRUE(friends[1].friends.empty());
    ASSERT_EQ(of<msg::RolesLoaded>(msgs).size(), 1u);
    EXPECT_TRUE(of<msg::RolesLoaded>(msgs)[0].roles.empty());
    ASSERT_EQ(of<msg::BlockedUsersLoaded>(msgs).at(0).users.size(), 1u);
}

// Fractions are cut off (6.9 gives 6), and values outside the 32-bit range stop at its ends: -3
// gives 0, and 5,000,000,000 gives 4,294,967,295 rather than wrapping round to 705,032,704. NaN,
// text and booleans count as 0.
TEST(Delivery, PermissionMaskFollowsTheNumberRule) {
    struct Case {
        BackendValue permissions;
        std::uint32_t mask;
    } cases[] = {
        {BackendValue{6.0}, 6},
        {BackendValue{6.9}, 6},
        {BackendValue{std::int64_t{6}}, 6},
        {BackendValue{-3.0}, 0},
        {BackendValue{5'000'000'000.0}, 4'294'967'295u},
        {BackendValue{std::numeric_limits<double>::quiet_NaN()}, 0},
        {BackendValue{"6"}, 0},
        {BackendValue{true}, 0},
    };
    for (const auto& c : cases) {
        Channel ch;
        delivery::deliver_my_permissions("roles:myPermissions",
                                         BackendReply::ok(BackendValue{BackendObject{{"permissions", c.permissions}}}),
                                         ch.tx, "");
        auto got = of<msg::MyPermissionsLoaded>(ch.drain());
        // A value of the wrong type still yields a message, with mask 0, so the old permissions do
        // not linger.
        ASSERT_EQ(got.size(), 1u) << debug_string(c.permissions);
        EXPECT_EQ(got[0].mask, c.mask) << debug_string(c.permissions);
    }
    Channel ch;
    delivery::deliver_my_permissions("roles:myPermissions", BackendReply::ok(BackendValue{BackendObject{}}), ch.tx, "");
    delivery::deliver_my_permissions("roles:myPermissions", BackendReply::ok(BackendValue{BackendArray{}}), ch.tx, "");
    auto got = of<msg::MyPermissionsLoaded>(ch.drain());
    ASSERT_EQ(got.size(), 1u);  // the array pushes nothing, the empty object pushes 0
    EXPECT_EQ(got[0].mask, 0u);
}

TEST(Delivery, SocialStatsReadFourCountersFromAnObjectOnly) {
    Channel ch;
    delivery::deliver_social_stats("friends:socialStats", BackendReply::ok(BackendValue{BackendObject{}}), ch.tx);
    delivery::deliver_social_stats("friends:socialStats", BackendReply::ok(BackendValue{}), ch.tx);
    delivery::deliver_social_stats(
        "friends:socialStats",
        BackendReply::ok(BackendValue{BackendObject{
            {"friendsTotal", 3.0}, {"friendsOnline", std::int64_t{1}}, {"incomingPending", 2.5}, {"outgoingPending", "4"}}}),
        ch.tx);
    auto got = of<msg::SocialStatsLoaded>(ch.drain());
    // Three replies, two messages: the null one pushes nothing, so got[1] belongs to the third
    // reply. There 2.5 is cut to 2 and the text "4" reads as 0.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].stats, SocialStats{});
    EXPECT_EQ(got[1].stats, (SocialStats{3, 1, 2, 0}));
}

TEST(Delivery, PeerInviteIsTakenOncePerPayloadAndOnlyFromThePeer) {
    const std::int64_t now = 1'700'000'000'000;
    auto invite = [](BackendObject fields) {
        // The base invite is one that gets delivered, so each case changes just the field it is
        // about. An expiresAt of 0 means the invite does not expire.
        BackendObject base{{"hostUserId", "peer"}, {"invitePayload", "A"}, {"expiresAt", 0.0}, {"isHost", false}};
        for (auto& [k, v] : fields) base[k] = v;
        return BackendReply::ok(BackendValue{std::move(base)});
    };
    // Expiry may come in seconds or milliseconds. 1,699,999,999 read as seconds is one second
    // before `now`, and 1,700,000,060 is a minute after it; read as milliseconds, both would be
    // long past.
    struct Case {
        const char* name;
        std::vector<BackendReply> replies;
        std::vector<std::string> delivered;
    } cases[] = {
        {"no invite", {BackendReply::ok(BackendValue{})}, {}},
        {"own invite", {invite({{"isHost", true}})}, {}},
        {"isHost as text counts as false", {invite({{"isHost", "yes"}})}, {"A"}},
        {"empty payload", {invite({{"invitePayload", ""}})}, {}},
        {"same payload twice", {invite({}), invite({})}, {"A"}},
        {"A, B, A", {invite({}), invite({{"invitePayload", "B"}}), invite({})}, {"A", "B", "A"}},
        {"posted by someone else", {invite({{"hostUserId", "mallory"}})}, {}},
        {"no host", {invite({{"hostUserId", BackendValue{}}})}, {}},
        {"expired (ms)", {invite({{"expiresAt", static_cast<double>(now - 1)}})}, {}},
        {"expired (seconds)", {invite({{"expiresAt", 1'699'999'999.0}})}, {}},
        {"valid (seconds)", {invite({{"expiresAt", 1'700'000'060.0}})}, {"A"}},
        {"valid (ms)", {invite({{"expiresAt", static_cast<double>(now + 60'000)}})}, {"A"}},
    };
    for (auto& c : cases) {
        Channel ch;
        // Shared by all replies of a case, since it remembers the last payload taken. Only that
        // last one is compared, so A, B, A delivers A twice.
        delivery::InviteWatchState state{"peer", ""};
        for (auto& r : c.replies) EXPECT_TRUE(delivery::deliver_peer_invite("peer:getInvite", r, state, ch.tx, now));
        std::vector<std::string> delivered;
        for (const auto& m : of<msg::PeerInviteLoaded>(ch.drain())) {
            EXPECT_EQ(m.peer_user_id, "peer");
            delivered.push_back(m.invite);
        }
        EXPECT_EQ(delivered, c.delivered) << c.name;
    }
}

TEST(Delivery, AClosedAppChannelEndsTheSubscriptionOnlyWhenAPushFails) {
    auto [tx, rx] = runtime::make_channel<StateMsg>();
    { auto gone = std::move(rx); }
    // An empty array is still a list to push, and the push fails because the receiver is gone.
    EXPECT_FALSE(delivery::deliver_messages("messages:list", BackendReply::ok(BackendValue{BackendArray{}}), tx, ""));
    {
        const log::Capture quiet;
        EXPECT_TRUE(delivery::deliver_messages("messages:list", BackendReply::error_message("x"), tx, ""));
    }
    // A null stats reply pushes nothing, so the closed channel goes unnoticed and the subscription
    // carries on.
    EXPECT_TRUE(delivery::deliver_social_stats("friends:socialStats", BackendReply::ok(BackendValue{}), tx));
}
