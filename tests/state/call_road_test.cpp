// The one-to-one call between two headless clients on one loopback backend: a call rings at the
// callee only, the decline reaches the backend and ends the ringing, and a session that fails,
// or one let go before it could name its call, ends the call at the backend for both.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include <boost/asio/use_future.hpp>

#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "ringtone_door.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "state/update/call_area.hpp"
#include "toasts.hpp"
#include "two_friends.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using q::testing::LoopHarness;
using namespace q::testing::two_friends;
using namespace std::chrono_literals;

namespace {

// Bob's client, counting the answers to his call requests that reach his loop.
LoopHarness::Options counting_requests(LoopHarness::Options o, std::shared_ptr<std::atomic<int>> done) {
    o.on_message = [done](const q::StateMsg& m) {
        const auto* calls = std::get_if<q::CallsMsg>(&m);
        if (calls && std::holds_alternative<msg::CallRequestDone>(*calls)) ++*done;
    };
    return o;
}

struct CallRoad : ::testing::Test {
    q::testing::RingtoneDoor ringtone;
    LoopHarness alice{alice_options()};
    std::shared_ptr<std::atomic<int>> bob_requests_done = std::make_shared<std::atomic<int>>(0);
    LoopHarness bob{counting_requests(bob_options(alice), bob_requests_done)};

    void SetUp() override {
        sign_in_both(alice, bob);
        alice.backend().with_data([](fx::BackendData& d) {
            fx::World::Conversation direct;
            direct.id = "c-ab";
            direct.kind = "direct";
            direct.members = {alice_id, bob_id};
            d.world.conversations.push_back(direct);
        });
    }

    // Alice places a call to Bob from another device of hers, through the real route: the
    // backend rings Bob as it would for her client. Gives the call's id.
    std::string place_call_from_alice() {
        alice.backend().with_data([](fx::BackendData& d) { d.world.add_session(alice_id, "tok-alice-phone"); });
        q::runtime::Runtime rt(1);
        auto client = std::make_shared<q::client::ApiClient>(rt.executor(), alice.backend().base_url());
        q::client::set_session_token(*client, "tok-alice-phone");
        q::api::BackendObject args{{"sessionToken", q::api::BackendValue("tok-alice-phone")},
                                   {"conversationId", q::api::BackendValue("c-ab")},
                                   {"calleeId", q::api::BackendValue(bob_id)},
                                   {"offerSdp", q::api::BackendValue("offer-from-alice")}};
        q::client::BackendCall call{"calls:startCall", std::move(args), client};
        auto outcome = q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(call)),
                                                  q::runtime::asio::use_future)
                           .get();
        const auto* id = outcome ? outcome->value.as_string() : nullptr;
        return id ? *id : std::string();
    }

    // Alice's other device ends the call it placed.
    void end_call_from_alice(const std::string& call_id) {
        q::runtime::Runtime rt(1);
        auto client = std::make_shared<q::client::ApiClient>(rt.executor(), alice.backend().base_url());
        q::client::set_session_token(*client, "tok-alice-phone");
        q::api::BackendObject args{{"sessionToken", q::api::BackendValue("tok-alice-phone")},
                                   {"callId", q::api::BackendValue(call_id)}};
        q::client::BackendCall call{"calls:endCall", std::move(args), client};
        auto outcome = q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(call)),
                                                  q::runtime::asio::use_future)
                           .get();
        ASSERT_TRUE(outcome);
    }

    // A frame for Bob's sockets alone, as the backend addresses a call's steps.
    void tell_bob(const fx::Json& frame) {
        alice.backend().with_data([&](fx::BackendData& d) { d.world.user_frames.push_back({bob_id, frame.dump()}); });
        alice.backend().flush_user_frames();
    }

    // Bob blocks Alice, and his client has the blocked list that says so.
    void bob_blocks_alice() {
        bob.post(q::FriendsMsg{msg::AskBlockUser{alice_id}});
        bob.post(q::FriendsMsg{msg::BlockUser{alice_id}});
        ASSERT_TRUE(bob.wait_for([&](const q::AppState&) { return requests_to("/blocks/" + alice_id) == 1; }));
        alice.backend().push_socket_text(R"({"type":"friend_request.updated"})");
        ASSERT_TRUE(bob.wait_for([](const q::AppState& s) {
            return std::ranges::any_of(s.friends.blocked_users, [](const auto& u) { return u.user_id == alice_id; });
        }));
    }

    std::size_t requests_to(const std::string& target) {
        std::size_t n = 0;
        for (const auto& r : alice.backend().requests()) n += r.method == "POST" && r.target == target;
        return n;
    }
};

bool rings(const q::AppState& s) {
    return s.calls.my_call && s.calls.my_call->status == "ringing" && !s.calls.my_call->is_caller;
}

}  // namespace

TEST_F(CallRoad, TheCallRingsAtTheCalleeAndTheDeclineEndsIt) {
    const std::string call_id = place_call_from_alice();
    ASSERT_FALSE(call_id.empty());
    ASSERT_TRUE(bob.wait_for(rings));
    const auto ringing = bob.read([](const q::AppState& s) { return *s.calls.my_call; });
    // The call's record names who calls.
    EXPECT_EQ(ringing, (q::api::MyCall{call_id, false, "ringing", "alice", "offer-from-alice", alice_id}));
    EXPECT_TRUE(ringtone.rings());
    // The caller's own clients are not told of it as a call ringing in.
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return s.calls.my_call.has_value(); }));

    bob.post(q::CallsMsg{msg::RespondCall{}});
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return !s.calls.my_call; }));
    EXPECT_EQ(requests_to("/calls/" + call_id + "/decline"), 1u);
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return q::status::call_line_text(s).has_value(); }));
}

TEST_F(CallRoad, ADeclineThatFailsShowsTheBackendsWords) {
    place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    // The backend did not get it: the card stays for another try, but the ringtone stops with the press.
    alice.backend().answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Try again later"}}, 503));
    bob.post(q::CallsMsg{msg::RespondCall{}});
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.conversations.chat_line.has_value(); }));
    EXPECT_TRUE(bob.read(rings));
    EXPECT_FALSE(ringtone.rings());

    // The backend refuses it (it no longer holds the call as ringing): its words show after what
    // was refused, and the card ends.
    alice.backend().answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Call is gone"}}, 409));
    bob.post(q::CallsMsg{msg::RespondCall{}});
    const std::string refused = "Could not decline the call: Call is gone";
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return q::status::call_line_text(s) == refused; }));
    EXPECT_EQ(bob.read([](const q::AppState& s) { return q::status::chat_text(s); }), refused);
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return s.calls.my_call.has_value(); }));
    EXPECT_FALSE(ringtone.rings());
    EXPECT_EQ(ringtone.starts(), 1u);
    // Nothing is left to do about a call the backend no longer holds: the words go after a few
    // seconds, on the program's own periods.
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(q::update::gone_call_line_lifetime + 10s);
    EXPECT_TRUE(bob.wait_for([](const q::AppState& s) { return !q::status::chat_text(s); }, limit));
}

// A refused decline of a call that is gone goes as the next call rings, and a late refusal of
// the call before is not said over the one that rings now.
TEST_F(CallRoad, ARefusalOfAGoneCallGoesWithTheNextCall) {
    place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    alice.backend().answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Call not found"}}, 404));
    bob.post(q::CallsMsg{msg::RespondCall{}});
    const std::string refused = "Could not decline the call: Call not found";
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return q::status::chat_text(s) == refused; }));
    alice.backend().clear_answers();
    std::string next = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return rings(s) && s.calls.my_call->call_id == next; }));
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return q::status::chat_text(s); }));

    // Bob declines that one too, and its answer comes late: meanwhile Alice gave up on it and
    // called again.
    alice.backend().answer("POST", "/calls/{}/decline", fx::Reply::json({{"error", "Call not found"}}, 404));
    alice.backend().hold_until_released("POST", "/calls/{}/decline");
    bob.post(q::CallsMsg{msg::RespondCall{}});
    ASSERT_TRUE(bob.wait_for([&](const q::AppState&) { return requests_to("/calls/" + next + "/decline") == 1; }));
    end_call_from_alice(next);
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return !s.calls.my_call; }));
    next = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return rings(s) && s.calls.my_call->call_id == next; }));
    const int answered = bob_requests_done->load();
    alice.backend().release_held();
    ASSERT_TRUE(bob.wait_for([&](const q::AppState&) { return bob_requests_done->load() > answered; }));
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return q::status::chat_text(s); }));
    EXPECT_TRUE(bob.read(rings));
}

TEST_F(CallRoad, ACallTheBackendDoesNotHoldNeverRings) {
    // A frame for a call the backend has no record of (one that ended while the socket was down).
    tell_bob({{"type", "call.incoming"}, {"payload", {{"call_id", "call-404"}, {"caller_display_name", "alice"}}}});
    // A real call after it does ring; the frames are taken in order, so the first one was seen to.
    place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    EXPECT_NE(bob.read([](const q::AppState& s) { return s.calls.my_call->call_id; }), "call-404");
    EXPECT_EQ(ringtone.starts(), 1u);
    std::size_t looked = 0;
    for (const auto& r : alice.backend().requests()) looked += r.method == "GET" && r.target == "/calls/call-404";
    EXPECT_EQ(looked, 1u);
}

TEST_F(CallRoad, AGhostCallDoesNotKeepItsPeersNewRingOut) {
    // Bob's client counts Alice's call as running: her side vanished and its end never came.
    const std::string ghost = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    tell_bob({{"type", "call.answered"}, {"payload", {{"call_id", ghost}}}});
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.calls.my_call && s.calls.my_call->status == "active"; }));
    // Alice, back, calls again: it rings at Bob's.
    const std::string again = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) { return rings(s) && s.calls.my_call->call_id == again; }));
    EXPECT_TRUE(ringtone.rings());
}

TEST_F(CallRoad, ACallNamedByASessionAlreadyLetGoStopsRingingAtTheCallee) {
    const std::string call_id = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    // The word of a session Alice cancelled before the backend had answered it: her state holds
    // no call under that key, and nobody on her side will carry that call on.
    alice.post(q::CallsMsg{msg::CallMediaEvent{q::api::call_event::Placed{call_id}, "caller-1700000000000"}});
    ASSERT_TRUE(alice.wait_for([&](const q::AppState&) { return requests_to("/calls/" + call_id + "/end") == 1; }));
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return !s.calls.my_call; }));
    // Alice's card shows nothing of it, and no error.
    EXPECT_TRUE(alice.read([](const q::AppState& s) {
        return !q::status::call_line_text(s) && !s.calls.placed_call && !q::status::chat_text(s);
    }));
}

TEST_F(CallRoad, AnAcceptedCallWhoseSessionFailsIsEndedForBoth) {
    const std::string call_id = place_call_from_alice();
    ASSERT_TRUE(bob.wait_for(rings));
    ASSERT_TRUE(ringtone.rings());
    bob.post(q::CallsMsg{msg::AcceptIncomingCall{}});
    // Answered: the ringtone stops at once, before any word from the session or the backend.
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.calls.active_call.has_value() || q::status::call_line_text(s); }));
    EXPECT_FALSE(ringtone.rings());
    // Bob's client has no sound devices: the session says so before it sets anything up.
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) {
        return q::status::chat_text(s) ==
               "No microphone or speaker found. Plug one in or check your sound settings, then call again.";
    })) << bob.read([](const q::AppState& s) { return q::status::chat_text(s).value_or("(none)"); });
    EXPECT_TRUE(bob.wait_for([&](const q::AppState&) { return requests_to("/calls/" + call_id + "/end") == 1; }));
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return !s.calls.my_call && !s.calls.active_call; }));
    EXPECT_FALSE(bob.read([](const q::AppState& s) { return s.calls.call_key.has_value(); }));

    // The call's end is news, not a failed request: the server link's return keeps it.
    alice.backend().go_away();
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.connection.link_lost; }, 30s));
    alice.backend().come_back();
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return !s.connection.link_lost; }, 30s));
    EXPECT_EQ(bob.read([](const q::AppState& s) { return q::status::chat_text(s).value_or("(none)"); }),
              "No microphone or speaker found. Plug one in or check your sound settings, then call again.");
}

TEST_F(CallRoad, ABlockedUserCannotRingAndACallFromOneIsDeclinedUnheard) {
    bob_blocks_alice();
    // The backend refuses the call itself.
    EXPECT_EQ(place_call_from_alice(), "");
    EXPECT_EQ(requests_to("/calls"), 1u);

    // A backend that lets it through all the same: Bob's client learns who calls from the call's
    // record and declines it without a sound, a notice or a card.
    alice.backend().answer("GET", "/calls/{}",
                           fx::Reply::json({{"call", {{"id", "call-x"}, {"caller_id", alice_id}, {"callee_id", bob_id},
                                                      {"conversation_id", "c-ab"}, {"status", "ringing"}}}}));
    tell_bob({{"type", "call.incoming"},
              {"payload", {{"call_id", "call-x"}, {"caller_display_name", "alice"}, {"offer_sdp", "o"}}}});
    ASSERT_TRUE(bob.wait_for([&](const q::AppState&) { return requests_to("/calls/call-x/decline") == 1; }));
    EXPECT_TRUE(bob.read([](const q::AppState& s) {
        return !s.calls.my_call && !q::status::call_line_text(s) && !q::status::chat_text(s);
    }));
    EXPECT_EQ(ringtone.starts(), 0u);

    // Carol, whom nobody blocked, still gets through to Bob on the same road.
    alice.backend().answer("GET", "/calls/{}",
                           fx::Reply::json({{"call", {{"id", "call-y"}, {"caller_id", "u-carol"}, {"callee_id", bob_id},
                                                      {"status", "ringing"}}}}));
    tell_bob({{"type", "call.incoming"}, {"payload", {{"call_id", "call-y"}, {"caller_display_name", "carol"}}}});
    ASSERT_TRUE(bob.wait_for(rings));
    EXPECT_EQ(ringtone.starts(), 1u);
}

// Bob's program dies while his call rings at Alice's: no hang-up comes, only his socket closes.
// Within the backend's offline grace the call ends there and rings no more here, as a missed
// call; and his presence says he went offline.
TEST(GonePeerRoad, ACallWhoseCallersProgramDiedStopsRingingWithinTheGrace) {
    q::testing::RingtoneDoor ringtone;
    LoopHarness alice{alice_options()};
    auto bob = std::make_unique<LoopHarness>(bob_options(alice));
    sign_in_both(alice, *bob);
    alice.backend().with_data([](fx::BackendData& d) {
        fx::World::Conversation direct;
        direct.id = "c-ab";
        direct.kind = "direct";
        direct.members = {alice_id, bob_id};
        d.world.conversations.push_back(direct);
        d.world.add_session(bob_id, "tok-bob-phone");
    });
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) {
        return std::ranges::any_of(s.friends.friends, [](const q::api::Friend& f) {
            return f.user_id == bob_id && f.presence != "offline" && !f.presence.empty();
        });
    }));
    // Bob's phone places the call: his desktop client holds his only socket.
    q::runtime::Runtime rt(1);
    auto phone = std::make_shared<q::client::ApiClient>(rt.executor(), alice.backend().base_url());
    q::client::set_session_token(*phone, "tok-bob-phone");
    q::client::BackendCall place{"calls:startCall",
                                 {{"sessionToken", q::api::BackendValue("tok-bob-phone")},
                                  {"conversationId", q::api::BackendValue("c-ab")},
                                  {"calleeId", q::api::BackendValue(alice_id)},
                                  {"offerSdp", q::api::BackendValue("offer-from-bob")}},
                                 phone};
    auto placed = q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(place)),
                                             q::runtime::asio::use_future)
                      .get();
    ASSERT_TRUE(placed && placed->value.as_string());
    const std::string call_id = *placed->value.as_string();
    ASSERT_TRUE(alice.wait_for(rings));
    ASSERT_TRUE(ringtone.rings());

    bob.reset();  // killed
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return !s.calls.my_call; }, std::chrono::seconds(10)));
    EXPECT_FALSE(ringtone.rings());
    EXPECT_EQ(alice.read([](const q::AppState& s) { return q::testing::last_toast(s); }), "Missed call from bob");
    // The backend holds the call as ended, not as ringing on.
    q::client::BackendCall look{"calls:getCall",
                                {{"sessionToken", q::api::BackendValue("tok-bob-phone")},
                                 {"callId", q::api::BackendValue(call_id)}},
                                phone};
    auto record = q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(look)),
                                             q::runtime::asio::use_future)
                      .get();
    ASSERT_TRUE(record);
    const auto* call = record->value.as_object();
    ASSERT_TRUE(call && call->contains("status"));
    EXPECT_EQ(*call->at("status").as_string(), "ended");
    EXPECT_TRUE(alice.wait_for([](const q::AppState& s) {
        return std::ranges::any_of(s.friends.friends,
                                   [](const q::api::Friend& f) { return f.user_id == bob_id && f.presence == "offline"; });
    }));
}
