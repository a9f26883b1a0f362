// The call requests against the loopback backend: what each sends and which text its result
// carries.
#include "tasks/call_tasks.hpp"

#include "loopback_backend.hpp"
#include "net/dispatch/router.hpp"
#include "routes_misc.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;

namespace {

struct CallBackend {
    fx::LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());

    CallBackend() {
        fx::add_misc_routes(backend);
        backend.with_data([&](fx::BackendData& d) {
            d.world.add_user("u-me", "me", "tok-me");
            d.world.add_user("u-bob", "bob", "tok-bob");
            fx::World::Conversation direct;
            direct.id = "c-bob";
            direct.kind = "direct";
            direct.members = {"u-me", "u-bob"};
            d.world.conversations.push_back(direct);
        });
        q::client::set_session_token(*client, "tok-me");
    }
    q::client::Outcome as_bob(std::string function, q::api::BackendObject args) {
        auto bob = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
        q::client::set_session_token(*bob, "tok-bob");
        args.emplace("sessionToken", q::api::BackendValue("tok-bob"));
        q::client::BackendCall call{std::move(function), std::move(args), bob};
        return q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(call)),
                                          q::runtime::asio::use_future)
            .get();
    }
    //! Bob calls me; gives the call's id.
    std::string bob_calls() {
        const auto placed = as_bob("calls:startCall", {{"conversationId", q::api::BackendValue("c-bob")},
                                                       {"calleeId", q::api::BackendValue("u-me")},
                                                       {"offerSdp", q::api::BackendValue("offer")}});
        const auto* id = placed ? placed->value.as_string() : nullptr;
        return id ? *id : std::string();
    }
    std::optional<std::string> run(q::CallsTask task, const std::string& call_id) {
        auto call = q::job::session_call(task, client, "tok-me");
        q::job::with(call, "callId", q::api::BackendValue(call_id));
        if (task == q::CallsTask::Decline) q::job::with(call, "accept", q::api::BackendValue(false));
        auto done = q::runtime::asio::co_spawn(rt.executor(), q::tasks::run_calls_call(std::move(call)),
                                               q::runtime::asio::use_future)
                        .get();
        return std::get<msg::CallRequestDone>(std::get<q::CallsMsg>(done)).error;
    }
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
};

}  // namespace

TEST(CallTasks, DeclineRefusesTheCallAndReportsARefusalAsItCame) {
    CallBackend b;
    const std::string id = b.bob_calls();
    ASSERT_FALSE(id.empty());
    b.backend.clear_requests();
    EXPECT_EQ(b.run(q::CallsTask::Decline, id), std::nullopt);
    EXPECT_EQ(b.targets(), std::vector<std::string>{"POST /calls/" + id + "/decline"});
    // Declined, it no longer rings: answering it now is refused.
    const auto answered = b.as_bob("calls:respond", {{"callId", q::api::BackendValue(id)},
                                                     {"accept", q::api::BackendValue(true)},
                                                     {"answerSdp", q::api::BackendValue("answer")}});
    EXPECT_TRUE(!answered || answered->kind != q::api::BackendReply::Kind::Value);

    // The backend's own words reach the card.
    b.backend.answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Call is gone"}}, 409));
    EXPECT_EQ(b.run(q::CallsTask::Decline, id), "Call is gone");
}

TEST(CallTasks, HangUpReportsItsFailureButTheEndAfterAFailedCallNever) {
    CallBackend b;
    const std::string id = b.bob_calls();
    ASSERT_FALSE(id.empty());
    b.backend.clear_requests();
    EXPECT_EQ(b.run(q::CallsTask::EndCall, id), std::nullopt);
    EXPECT_EQ(b.run(q::CallsTask::EndFailedCall, id), std::nullopt);
    EXPECT_EQ(b.targets(), (std::vector<std::string>{"POST /calls/" + id + "/end", "POST /calls/" + id + "/end"}));

    b.backend.answer("POST", "/calls/{}/end", fx::Reply::json({{"error", "Server busy"}}, 409));
    EXPECT_EQ(b.run(q::CallsTask::EndCall, id), "Server busy");
    EXPECT_EQ(b.run(q::CallsTask::EndFailedCall, id), std::nullopt);

    // Unreachable: the hang-up says so, the end after a failure still says nothing.
    b.backend.go_away();
    EXPECT_TRUE(b.run(q::CallsTask::EndCall, id).has_value());
    EXPECT_EQ(b.run(q::CallsTask::EndFailedCall, id), std::nullopt);
}
