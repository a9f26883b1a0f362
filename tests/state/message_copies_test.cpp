// Copies and moves of a message keep its area, the message and what it carries, wherever the
// message sits among its area's alternatives: they are built by emplace (state/variant_emplace.hpp),
// not by std::variant's own.
#include "state/msg/state_msg.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "held_in_area.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

using quorvane::testing::held_in_area;
using CopyCase = quorvane::testing::CopyCase<q::StateMsg>;

// Each case pairs a maker with a check, so a copy is judged by what it holds and the message types
// need no equality operator. The checks test the pointer from held_in_area before reading through
// it, so a message that landed in another area or alternative gives false instead of a crash.
std::vector<CopyCase> copy_cases() {
    // The case that uses this record captures it by value, because its maker runs after this
    // function has returned and the local is gone.
    q::api::ServerStats stats;
    stats.member_count = 5000;
    stats.oldest_member_name = "ann";
    return {
        {"the first area's first message", [] { return q::StateMsg(q::ConnectionMsg(msg::ServerConnected{})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::ConnectionMsg, msg::ServerConnected>(m);
             return held && !held->client;
         }},
        {"the servers' first message", [] { return q::StateMsg(q::ServersMsg(msg::SelectServer{"s-1"})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::ServersMsg, msg::SelectServer>(m);
             return held && held->server_id == "s-1";
         }},
        {"a record among the servers' messages",
         [stats] { return q::StateMsg(q::ServersMsg(msg::ServerStatsLoaded{stats, "s-2"})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::ServersMsg, msg::ServerStatsLoaded>(m);
             // The nested record is tested for presence before its fields are read. Comparing a
             // number and a string inside it catches a copy that keeps the right alternative but
             // loses the payload.
             return held && held->server_id == "s-2" && held->stats && held->stats->member_count == 5000 &&
                    held->stats->oldest_member_name == "ann";
         }},
        {"the servers' last message", [] { return q::StateMsg(q::ServersMsg(msg::AskDeleteChannel{"c-9"})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::ServersMsg, msg::AskDeleteChannel>(m);
             return held && held->channel_id == "c-9";
         }},
        {"an error result",
         [] { return q::StateMsg(q::AdminMsg(msg::ReportsLoaded{std::unexpected(q::client::Failure{q::client::Failure::Kind::Refused, "refused"})})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::AdminMsg, msg::ReportsLoaded>(m);
             // The result must be known to hold no value before error() is called, since calling
             // it on a std::expected with a value is undefined.
             return held && !held->result && held->result.error().text == "refused";
         }},
        {"the last area's last message",
         [] { return q::StateMsg(q::PeerMsg(msg::PeerLinkEvent{"p-1", q::peer::ev::TextReceived{"hello"}})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::PeerMsg, msg::PeerLinkEvent>(m);
             // The event is a variant inside the message, so two levels have to survive. get_if
             // gives null for any other event, and the conditional keeps a null message from being
             // dereferenced.
             const auto* text = held ? std::get_if<q::peer::ev::TextReceived>(&held->event) : nullptr;
             return held && held->peer_user_id == "p-1" && text && text->text == "hello";
         }},
        {"the peers' first message",
         [] { return q::StateMsg(q::PeerMsg(msg::InvitePublished{"p-2", std::unexpected(q::peer::LinkFault{q::peer::LinkFailure::Refused, "offline"})})); },
         [](const q::StateMsg& m) {
             const auto* held = held_in_area<q::PeerMsg, msg::InvitePublished>(m);
             return held && held->peer_user_id == "p-2" && !held->result && held->result.error().detail == "offline";
         }},
    };
}

}  // namespace

TEST(MessageCopies, KeepTheAreaTheMessageAndItsPayload) {
    for (const auto& c : copy_cases()) {
        SCOPED_TRACE(c.name);
        const q::StateMsg original = c.make();
        const q::StateMsg copy(original);
        EXPECT_TRUE(c.same(copy));
        // Checked again after the copy, so a copy that takes the payload out of its source fails
        // here.
        EXPECT_TRUE(c.same(original));

        // A fresh message is moved from, because the original is still needed below. Only the
        // target is checked, as nothing is expected of the source afterwards.
        q::StateMsg source = c.make();
        const q::StateMsg moved(std::move(source));
        EXPECT_TRUE(c.same(moved));

        // The area's own copy and move, apart from StateMsg's.
        const q::StateMsg rebuilt = std::visit(
            [](const auto& area) {
                // Plain auto drops the const, so this line runs the area's copy constructor and
                // the std::move below can pick its move constructor. A const local would silently
                // be copied twice.
                auto copied = area;
                return q::StateMsg(std::move(copied));
            },
            original);
        EXPECT_TRUE(c.same(rebuilt));
    }
}

TEST(MessageCopies, MoveAssignmentOverAnotherAreaOrTheSame) {
    for (const auto& c : copy_cases()) {
        SCOPED_TRACE(c.name);
        // No case uses the window area, so the assignment below has to change the area each time.
        // The second half of the loop assigns over the same area and message instead, where only
        // the payload is replaced.
        q::StateMsg other_area = q::StateMsg(q::WindowMsg(msg::Tick{}));
        other_area = c.make();
        EXPECT_TRUE(c.same(other_area));

        q::StateMsg same_message = c.make();
        same_message = c.make();
        EXPECT_TRUE(c.same(same_message));
    }
}
