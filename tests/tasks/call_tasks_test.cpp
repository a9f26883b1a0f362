// The call and voice-room requests against the loopback backend: what each sends and which
// text its result carries.
#include "tasks/call_tasks.hpp"

#include "loopback_backend.hpp"
#include "net/dispatch/router.hpp"
#include "routes_misc.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"

#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;

namespace {

// The world the call tests share: me, whose session the client holds, and Bob, who acts as the
// other side through as_bob. Both are in one direct conversation and on one server. The tasks
// under test run as me, while Bob places the calls and reads back what the backend now holds.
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
            // A server of the two with the voice channel "v-lounge".
            auto& store = d.world.server_store;
            store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "u-me"}});
            for (const char* user : {"u-me", "u-bob"}) store.members.push_back({{"server_id", "s1"}, {"user_id", user}});
            store.channels.push_back({{"id", "v-lounge"}, {"server_id", "s1"}, {"name", "Lounge"}, {"channel_type", "voice"}});
        });
        q::client::set_session_token(*client, "tok-me");
    }
    // Runs a backend function in Bob's session and waits for its outcome. He gets a client of his
    // own each time, so the token of the client under test is never touched. His requests go to
    // the same backend and show up in targets() too.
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
        // The pointer leads into placed, so the id is copied out before placed goes. An empty
        // string means that the call was not placed or that the reply held no string.
        const auto* id = placed ? placed->value.as_string() : nullptr;
        return id ? *id : std::string();
    }
    // Runs one call task as the reducer would send it and blocks until its message is there,
    // including any pauses between repeated tries. A message of another type makes std::get throw,
    // which fails the test.
    msg::CallRequestDone request(q::CallsTask task, const std::string& call_id) {
        auto call = q::job::session_call(task, client, "tok-me");
        q::job::with(call, "callId", q::api::BackendValue(call_id));
        // Declining is an answer to the call with accept set to false; the other tasks need
        // nothing beyond the call's id.
        if (task == q::CallsTask::Decline) q::job::with(call, "accept", q::api::BackendValue(false));
        auto done = q::runtime::asio::co_spawn(rt.executor(), q::tasks::run_calls_call(std::move(call)),
                                               q::runtime::asio::use_future)
                        .get();
        return std::get<msg::CallRequestDone>(std::get<q::CallsMsg>(done));
    }
    // For the tests that care about the error alone; nullopt means that the task reported none.
    std::optional<q::client::Failure> run(q::CallsTask task, const std::string& call_id) { return request(task, call_id).error; }
    //! Joins (with a channel) or leaves (with one or none) a voice room as the reducer asks.
    std::expected<std::optional<std::string>, q::RoomLine> voice(q::CallsTask task,
                                                                 std::optional<std::string> channel) {
        auto call = q::job::session_call(task, client, "tok-me");
        // Without a channel neither the argument nor target_id is set, which is how a leave in no
        // room looks. The result holds the room joined, an empty optional after a leave, or the
        // line that tells what failed.
        if (channel) {
            q::job::with(call, "conversationId", q::api::BackendValue(*channel));
            call.target_id = *channel;
        }
        auto done = q::runtime::asio::co_spawn(rt.executor(), q::tasks::run_calls_call(std::move(call)),
                                               q::runtime::asio::use_future)
                        .get();
        return std::get<msg::VoiceJoinLeaveDone>(std::get<q::CallsMsg>(done)).result;
    }
    //! Who the backend lists in a voice room, as Bob asks.
    std::vector<std::string> participants(const std::string& channel) {
        std::vector<std::string> out;
        // This is a real request, so each use adds a GET to targets(). A failed listing gives an
        // empty list.
        const auto listed = as_bob("voice:listInChannel", {{"conversationId", q::api::BackendValue(channel)}});
        const auto* rows = listed ? listed->value.as_array() : nullptr;
        if (!rows) return out;
        for (const auto& row : *rows) {
            const auto* o = row.as_object();
            // at() throws on a key that is not there, so a row without userId is skipped before it
            // is read.
            if (!o || !o->contains("userId")) continue;
            if (const auto* id = o->at("userId").as_string()) out.push_back(*id);
        }
        return out;
    }
    // Gives the requests in the order the backend recorded them, as in "POST /calls/<id>/end".
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }
};

}  // namespace

TEST(CallTasks, DeclineRefusesTheCallAndCarriesARefusal) {
    CallBackend b;
    const std::string id = b.bob_calls();
    ASSERT_FALSE(id.empty());
    // Bob's call has left a request of its own, which would otherwise stand first in targets().
    b.backend.clear_requests();
    EXPECT_EQ(b.run(q::CallsTask::Decline, id), std::nullopt);
    EXPECT_EQ(b.targets(), std::vector<std::string>{"POST /calls/" + id + "/decline"});
    // Declined, it no longer rings: answering it now is refused.
    const auto answered = b.as_bob("calls:respond", {{"callId", q::api::BackendValue(id)},
                                                     {"accept", q::api::BackendValue(true)},
                                                     {"answerSdp", q::api::BackendValue("answer")}});
    // A refusal may come back as an error or as a reply of another kind than Value; both count.
    // The kind is read only when there is a reply.
    EXPECT_TRUE(!answered || answered->kind != q::api::BackendReply::Kind::Value);

    // The backend's own words reach the card, and a refusal says the call is gone there.
    b.backend.answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Call is gone"}}, 409));
    const auto refused = b.request(q::CallsTask::Decline, id);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->status, 409u);
    EXPECT_EQ(refused.error->message, "Call is gone");
    EXPECT_EQ(refused.gone_call, id);
    EXPECT_EQ(refused.request, msg::CallRequest::Decline);
    // With the canned 409 gone the backend's own route answers, and it does not know this id.
    b.backend.clear_answers();
    const auto unknown = b.request(q::CallsTask::Decline, "call-unknown");
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->message, "Call not found");
    EXPECT_EQ(unknown.gone_call, "call-unknown");
    // A failure on the backend's side is no word on the call.
    b.backend.answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Try again"}}, 503));
    // The canned 503 stands in for the route, so it does not matter that this call was declined
    // above.
    const auto failed = b.request(q::CallsTask::Decline, id);
    EXPECT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.gone_call, std::nullopt);
}

TEST(CallTasks, HangUpReportsItsFailureButTheEndAfterAFailedCallNever) {
    CallBackend b;
    const std::string id = b.bob_calls();
    ASSERT_FALSE(id.empty());
    b.backend.clear_requests();
    // Both tasks post to the same path, one after a normal call and one after a failed call.
    // Exactly two entries show that an end which was taken is not sent a second time.
    EXPECT_EQ(b.run(q::CallsTask::EndCall, id), std::nullopt);
    EXPECT_EQ(b.run(q::CallsTask::EndFailedCall, id), std::nullopt);
    EXPECT_EQ(b.targets(), (std::vector<std::string>{"POST /calls/" + id + "/end", "POST /calls/" + id + "/end"}));

    b.backend.answer("POST", "/calls/{}/end", fx::Reply::json({{"error", "Server busy"}}, 409));
    // The same 409 ends in two ways: EndCall hands it on with the backend's words, while
    // EndFailedCall below reports nothing.
    const auto refused = b.request(q::CallsTask::EndCall, id);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->message, "Server busy");
    EXPECT_EQ(refused.request, msg::CallRequest::HangUp);
    EXPECT_EQ(b.run(q::CallsTask::EndFailedCall, id), std::nullopt);
}

using namespace std::chrono_literals;

// A hang-up the backend did not take is sent again, with the pauses the client ships, until it does.
TEST(CallTasks, AHangUpIsSentAgainUntilTheBackendTakesIt) {
    CallBackend b;
    // Counts the tries for one call. The id is part of the path, so Bob's own requests and the
    // ends of other calls do not count and the record need not be cleared.
    auto ends_of = [&](const std::string& id) {
        std::size_t n = 0;
        for (const auto& t : b.targets()) n += t == "POST /calls/" + id + "/end";
        return n;
    };
    // Asks the backend as Bob, so the answer is the state kept there and not what the client
    // believes. An empty string means that no status could be read.
    auto status_of = [&](const std::string& id) {
        const auto record = b.as_bob("calls:getCall", {{"callId", q::api::BackendValue(id)}});
        const auto* o = record ? record->value.as_object() : nullptr;
        const auto* status = o && o->contains("status") ? o->at("status").as_string() : nullptr;
        return status ? *status : std::string();
    };

    // A failure on the backend's side: the next try goes through.
    const std::string first = b.bob_calls();
    b.backend.answer("POST", "/calls/{}/end", fx::Reply::json({{"error", "Try again"}}, 503));
    // request() blocks through the pauses, so it runs on a thread of its own while the test
    // changes the backend's answer. The future of std::async waits for that thread in its
    // destructor, and ending is destroyed before b, so the thread cannot outlive the fixture even
    // when an assertion ends the test early.
    auto ending = std::async(std::launch::async, [&] { return b.request(q::CallsTask::EndFailedCall, first); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ends_of(first) < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    // The answer has to change between the first try and the second. Exactly one end here shows
    // that the first has met the 503 answer and the next is still to come.
    ASSERT_EQ(ends_of(first), 1u);
    b.backend.clear_answers();
    // Waiting with a limit keeps get() from blocking without end if the tries never stop.
    ASSERT_EQ(ending.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(ending.get().error, std::nullopt);
    // EndFailedCall reports no error even when it fails, so the proof lies here: one try refused,
    // one taken, and the call ended on the backend.
    EXPECT_EQ(ends_of(first), 2u);
    EXPECT_EQ(status_of(first), "ended");

    // The backend away for a moment: the hang-up reaches it once it is back, and says nothing wrong.
    const std::string second = b.bob_calls();
    // Bob's call must be placed before this, as it needs the backend too. Going away before the
    // hang-up starts makes its first try fail.
    b.backend.go_away();
    // EndCall does report its failures, so an empty error after this outage means that a later try
    // got through. The half second below leaves time for a first try to fail.
    auto hanging_up = std::async(std::launch::async, [&] { return b.request(q::CallsTask::EndCall, second); });
    std::this_thread::sleep_for(500ms);
    b.backend.come_back();
    ASSERT_EQ(hanging_up.wait_for(15s), std::future_status::ready);
    EXPECT_EQ(hanging_up.get().error, std::nullopt);
    EXPECT_EQ(status_of(second), "ended");
}

using Voiced = std::expected<std::optional<std::string>, q::RoomLine>;
// A success that names no room: the expected holds a value, and that value is an empty optional.
// It is not the same as an error.
const Voiced no_room = std::optional<std::string>();
// Reading error() from a success would be undefined, so a success becomes a line with the cause
// Connected. None of the causes expected below is Connected, so the comparison then fails and
// shows the mismatch.
q::RoomLine failure_of(const Voiced& v) { return v ? q::RoomLine{q::RoomCause::Connected, "<succeeded>"} : v.error(); }

TEST(VoiceTasks, JoinAndLeaveTellTheBackendAndHandBackTheRoom) {
    CallBackend b;
    b.backend.clear_requests();
    EXPECT_EQ(b.voice(q::CallsTask::JoinVoice, "v-lounge"), Voiced(std::optional<std::string>("v-lounge")));
    // Bob's listing shows that the join took effect on the backend, beyond the value the task
    // returned.
    EXPECT_EQ(b.participants("v-lounge"), std::vector<std::string>{"u-me"});
    EXPECT_EQ(b.voice(q::CallsTask::LeaveVoice, "v-lounge"), no_room);
    EXPECT_TRUE(b.participants("v-lounge").empty());
    // A leave in no room tells the backend nothing and still succeeds.
    EXPECT_EQ(b.voice(q::CallsTask::LeaveVoice, std::nullopt), no_room);
    // Five calls were made above but four requests are recorded: two from me, the join and the
    // first leave, and two listings from Bob. The leave without a room is the one that is absent.
    EXPECT_EQ(b.targets(), (std::vector<std::string>{"POST /conversations/v-lounge/voice/join", "GET /conversations/v-lounge/voice",
                                                     "POST /conversations/v-lounge/voice/leave",
                                                     "GET /conversations/v-lounge/voice"}));
}

TEST(VoiceTasks, OnlyAFailedRequestFailsAndSaysWhy) {
    using R = q::RoomCause;
    // A row without join expects JoinRefused and the backend's words; a row with it has just the
    // cause checked for the join. The words of such a row are still checked through the leave.
    // White space alone counts as no words and gives the general text.
    struct Case {
        const char* name;
        fx::Reply reply;
        std::string said;  // the backend's words, without the status they came with
        std::optional<R> join{};  // when the join's cause is not JoinRefused
    };
    const Case cases[] = {
        {"the backend's words", fx::Reply::json({{"error", "Not a member of this channel"}}, 403),
         "Not a member of this channel"},
        {"only white space", fx::Reply::json({{"error", "   "}}, 403), "Something went wrong"},
        {"a full room", fx::Reply::json({{"error", "Voice room is full"}}, 409), "Voice room is full", R::Full},
        // The room is full by the backend's status, whatever its words.
        {"a full room in other words", fx::Reply::json({{"error", "No seat left"}}, 409), "No seat left", R::Full},
        {"words alone", fx::Reply::json({{"error", "Voice room is full"}}, 403), "Voice room is full"},
    };
    for (const auto& c : cases) {
        CallBackend b;
        // Both endpoints give the same reply, so any difference between the two results comes from
        // the task.
        b.backend.answer("POST", "/conversations/{}/voice/join", c.reply);
        b.backend.answer("POST", "/conversations/{}/voice/leave", c.reply);
        const q::RoomLine join = failure_of(b.voice(q::CallsTask::JoinVoice, "v-lounge"));
        if (c.join) {
            EXPECT_EQ(join.cause, *c.join) << c.name;
        } else {
            EXPECT_EQ(join.cause, R::JoinRefused) << c.name;
            EXPECT_EQ(q::status::room_refusal_text(join), c.said) << c.name;
        }
        const q::RoomLine leave = failure_of(b.voice(q::CallsTask::LeaveVoice, "v-lounge"));
        // Full exists for joining alone: a 409 gives R::Full for the join but LeaveRefused here,
        // still with the backend's words.
        EXPECT_EQ(leave.cause, R::LeaveRefused) << c.name;
        // Ends the test if the line carries no failure, since the words compared next come from
        // it.
        ASSERT_TRUE(leave.failure) << c.name;
        EXPECT_EQ(q::status::room_refusal_text(leave), c.said) << c.name;
    }
    // Unreachable: the failure of the network, said in its words.
    CallBackend gone;
    // The fixture is set up first and taken away after, so the client points at an address that
    // did answer.
    gone.backend.go_away();
    const q::RoomLine join = failure_of(gone.voice(q::CallsTask::JoinVoice, "v-lounge"));
    // The cause is the same as for a refusal by the backend; the kind of the failure tells the two
    // apart.
    EXPECT_EQ(join.cause, R::JoinRefused);
    ASSERT_TRUE(join.failure);
    EXPECT_EQ(join.failure->kind, q::client::Failure::Kind::Network);
    // room_text puts what was tried in front of the reason, whereas room_refusal_text above gives
    // the reason alone.
    EXPECT_EQ(q::status::room_text(join), "Could not join voice: Network error \u2014 check your connection and try again");
}
