// The peer, calls and voice dispatcher over real HTTP against the loopback backend.
#include <gtest/gtest.h>

#include "net/dispatch/harness.hpp"
#include "net/dispatch/media/dispatch_media.hpp"
#include "net/dispatch/rows_harness.hpp"
#include "routes_misc.hpp"
#include "util/text.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using dispatch::OnFailure;
using fixtures::Json;
using fixtures::Reply;

// Each test gets a fresh fixture, already signed in as alice. A call goes through the router to
// the dispatcher and over HTTP to the loopback backend, which logs it and answers from canned
// replies or from its own routes. Tests then compare the outcome, the logged request or the
// backend's state. Signing in as another user in mid-test switches the caller for all later calls,
// while the backend's state stays as it was.
class MediaDispatch : public DispatcherHarness {
protected:
    // `state` is declared below, but its default initializer runs before this body, so the routes
    // receive a live object.
    MediaDispatch() {
        fixtures::add_misc_routes(backend, state);
        sign_in("alice");
    }

    //! Signs in as the user whose id is also their token.
    void sign_in(const std::string& user) { sign_in_as(user, user); }

    using DispatcherHarness::call;
    // The overload joins the two parts with a colon and hands them to the base's `call`. The
    // using-declaration above is what makes that work: without it this overload would hide the
    // base's, and the inner call would find no match.
    client::Outcome call(const std::string& module, const std::string& function, BackendObject args = {}) {
        return call(module + ":" + function, std::move(args));
    }

    // The routes hold this same object, so a test can check what a request changed or set up a
    // situation directly. Each such access runs inside `backend.with_data`, even where the lambda
    // ignores its argument.
    std::shared_ptr<fixtures::MiscBackendState> state = std::make_shared<fixtures::MiscBackendState>();
};

// --- The table: names, requests and failure mappings.

struct MediaRequestCase {
    // Must equal `row_name` of the dispatcher's row exactly, as that is how the two are matched.
    const char* function;  // module:function
    BackendObject args;
    const char* method;
    // Compared as a whole with the target sent, and also used as the pattern for canned failures,
    // so it is written out with its ids filled in.
    std::string target;
    // `body_of` turns an empty body into null, so a default `Json()` demands that nothing was
    // sent.
    Json body;  // null: no body
};

// One call of every function that sends a request, with the request it must send.
const MediaRequestCase kRequests[] = {
    {"peer:getInvite", {{"conversationId", "c1"}}, "GET", "/conversations/c1/peer-invites", Json()},
    {"peer:publishInvite",
     {{"conversationId", "c1"}, {"invitePayload", "inv"}, {"expiresAt", 1700000000.9}},
     "POST",
     "/conversations/c1/peer-invites",
     {{"invitePayload", "inv"}, {"expiresAt", 1700000000}}},
    {"calls:startCall",
     {{"conversationId", "c1"}, {"calleeId", "bob"}, {"offerSdp", "v=0 offer"}},
     "POST",
     "/calls",
     {{"conversationId", "c1"}, {"calleeId", "bob"}, {"offerSdp", "v=0 offer"}}},
    {"calls:getCall", {{"callId", "k1"}}, "GET", "/calls/k1", Json()},
    {"calls:respond",
     {{"callId", "k1"}, {"accept", true}, {"answerSdp", "v=0 answer"}},
     "POST",
     "/calls/k1/answer",
     {{"answerSdp", "v=0 answer"}}},
    {"calls:endCall", {{"callId", "k1"}}, "POST", "/calls/k1/end", Json()},
    {"calls:addIceCandidate", {{"callId", "k1"}, {"candidate", "cand"}}, "POST", "/calls/k1/ice",
     {{"candidate", "cand"}}},
    {"calls:listPeerIceCandidates", {{"callId", "k1"}}, "GET", "/calls/k1/ice", Json()},
    {"voice:join", {{"conversationId", "v1"}}, "POST", "/conversations/v1/voice/join", Json()},
    {"voice:leave", {{"conversationId", "v1"}}, "POST", "/conversations/v1/voice/leave", Json()},
    {"voice:listInChannel", {{"conversationId", "v1"}}, "GET", "/conversations/v1/voice", Json()},
    {"voice:publishOffer",
     {{"conversationId", "v1"}, {"peerId", "bob"}, {"offerSdp", "o"}},
     "POST",
     "/voice-links",
     {{"conversationId", "v1"}, {"answererId", "bob"}, {"offerSdp", "o"}}},
    {"voice:publishAnswer", {{"linkId", "l1"}, {"answerSdp", "a"}}, "POST", "/voice-links/l1/answer",
     {{"answerSdp", "a"}}},
    {"voice:addLinkIce", {{"linkId", "l1"}, {"candidate", "c"}}, "POST", "/voice-links/l1/ice", {{"candidate", "c"}}},
    {"voice:listLinkIce", {{"linkId", "l1"}}, "GET", "/voice-links/l1/ice", Json()},
    {"voice:endLink", {{"linkId", "l1"}}, "POST", "/voice-links/l1/end", Json()},
};

// Finds the case by comparing text, not pointers. The result points into the constant table and
// stays valid for the whole run. Null means that the function has no request to check, and the
// loops over the rows skip it.
const MediaRequestCase* request_case(const std::string& name) {
    for (const auto& c : kRequests)
        if (name == c.function) return &c;
    return nullptr;
}

// The failure test below takes its expectations from the rows themselves, so a row with the wrong
// mapping would still agree with itself there. This list is the independent statement: a
// deliberate change of a mapping has to be made here too.
TEST(MediaTable, EveryRowIsPinnedByHand) {
    constexpr auto C = OnFailure::Cleaned, P = OnFailure::Passed, E = OnFailure::AnswerEmptyList,
                   A = OnFailure::Absorbed, X = OnFailure::NoRequest;
    expect_rows_match(dispatch_media::rows(), {
        {"peer:getInvite", P, A},  // lookup: the own user
        {"peer:publishInvite", C},
        {"peer:clearInvite", X},
        {"calls:startCall", C},
        {"calls:getCall", C},
        {"calls:respond", C},
        {"calls:endCall", C},
        {"calls:addIceCandidate", C},
        {"calls:listPeerIceCandidates", E},
        {"calls:myCall", X},
        {"voice:join", P},
        {"voice:leave", P},
        {"voice:listInChannel", P},
        {"voice:publishOffer", C},
        {"voice:publishAnswer", C},
        {"voice:addLinkIce", C},
        {"voice:listLinkIce", E},
        {"voice:endLink", C},
        {"voice:listMyLinks", X},
    });
}

// Walks the dispatcher's rows, not the cases, so that a function added without a case is noticed.
TEST_F(MediaDispatch, EveryFunctionSendsItsRequest) {
    for (const auto& row : dispatch_media::rows()) {
        const MediaRequestCase* c = request_case(row_name(row));
        // Checks both directions: a row that sends must have a case, and a `NoRequest` row must
        // have none.
        EXPECT_EQ(c == nullptr, row.main == OnFailure::NoRequest) << row_name(row);
        if (!c) continue;
        // With the log emptied, `sent[0]` is this function's first request and not one left from
        // the row before.
        backend.clear_requests();
        const std::string name = c->function;
        // Splits at the colon: for "peer:getInvite" it is at 4, giving "peer" and, from 5 on,
        // "getInvite". The outcome is dropped because ids such as k1 name nothing in the backend.
        // Just the request matters here, and it is logged even when it is refused.
        call(name.substr(0, name.find(':')), name.substr(name.find(':') + 1), c->args);
        const auto sent = backend.requests();
        ASSERT_FALSE(sent.empty()) << name;
        EXPECT_EQ(sent[0].method, c->method) << name;
        EXPECT_EQ(sent[0].target, c->target) << name;
        // The comparison covers renamed and converted arguments as well: `peerId` must go out as
        // `answererId`, and an expiry of 1700000000.9 as 1700000000.
        EXPECT_EQ(body_of(sent[0]), c->body) << name;
        // The token is the user's id, so alice's requests carry "Bearer alice".
        EXPECT_EQ(sent[0].header("authorization"), "Bearer alice") << name;
    }
}

TEST_F(MediaDispatch, UnknownNamesAndFunctionsThatSendNothing) {
    // Function names are matched with their case: `myCall` exists, `MyCall` does not. The error
    // repeats the name as it was given.
    EXPECT_EQ(call("calls", "MyCall"), failed(Kind::Local, "unmapped path calls:MyCall"));
    EXPECT_EQ(call("voice", ""), failed(Kind::Local, "unmapped path voice:"));
    // Calls the dispatcher directly, past the router, so the refusal of a module it does not serve
    // is its own.
    EXPECT_EQ(run(dispatch_media::dispatch(api, "bots", "join", {})), failed(Kind::Local, "unmapped path bots:join"));
    // These functions have no request behind them and answer at once, with null or, for the one
    // that lists, an empty array.
    EXPECT_EQ(call("peer", "clearInvite", {{"conversationId", "c1"}}), value(nullptr));
    EXPECT_EQ(call("calls", "myCall"), value(nullptr));
    EXPECT_EQ(call("voice", "listMyLinks"), value(BackendArray{}));
    // `voice:leave` normally sends a POST, but without a usable id there is nothing to leave. An
    // empty string, a missing argument and a number all end in null and send nothing.
    EXPECT_EQ(call("voice", "leave", {{"conversationId", ""}}), value(nullptr));
    EXPECT_EQ(call("voice", "leave"), value(nullptr));
    EXPECT_EQ(call("voice", "leave", {{"conversationId", std::int64_t{4}}}), value(nullptr));
    // The log is not cleared in this test, so this covers every call above.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(MediaDispatch, FailedRequestsFollowTheFunctionTable) {
    // The three failures take different branches of `expected_failure`. Under `Cleaned`, 409 with
    // " taken " becomes the message "taken", 404 with no text becomes "Request failed", and 502
    // lies outside 400 to 499 and is passed on unchanged.
    const std::pair<unsigned, std::string> failures[] = {{409, " taken "}, {502, "down"}, {404, ""}};
    for (const auto& row : dispatch_media::rows()) {
        const MediaRequestCase* c = request_case(row_name(row));
        if (!c) continue;
        for (const auto& [status, text] : failures) {
            backend.clear_answers();
            // The case's full target serves as the pattern, so the canned failure hits exactly the
            // request that the function sends.
            backend.answer(c->method, c->target, Reply::json({{"error", text}}, status));
            const auto expected = expected_failure(row.main, status, text);
            // An empty expectation would mean that the mapping lets the function go on, which this
            // loop cannot judge. The assertion stops before the dereference below.
            ASSERT_TRUE(expected) << row_name(row);
            EXPECT_EQ(call(std::string(row.module), std::string(row.function), c->args), *expected)
                << row_name(row) << " " << status;
        }
    }
    // A reply that is not JSON is a failed request too.
    backend.answer("GET", "/conversations/v1/voice", Reply::text(200, "<html>"));
    // The status is 200, but the body does not parse. This row is `Passed`, so the parse error
    // reaches the caller. Its tail is the parser's own wording, hence the check of the prefix
    // alone.
    const auto outcome = call("voice", "listInChannel", {{"conversationId", "v1"}});
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().text.starts_with("bad json: ")) << outcome.error();
}

// --- peer

TEST_F(MediaDispatch, InviteCarriesHostAndExpiry) {
    // With no invite there is nobody to compare with the own user, so the second request is saved.
    EXPECT_EQ(call("peer", "getInvite", {{"conversationId", "c1"}}), value(nullptr));
    EXPECT_EQ(backend.requests().size(), 1u);  // no invite: no own-user request

    EXPECT_EQ(call("peer", "publishInvite", {{"conversationId", "c1"}, {"invitePayload", "p"}, {"expiresAt", 1'700'000'060'000}}),
              value(nullptr));
    // The expiry was given as an integer but is expected back as a floating-point number, so the
    // literal needs its ".0".
    const BackendObject invite{
        {"hostUserId", "alice"}, {"invitePayload", "p"}, {"expiresAt", 1'700'000'060'000.0}, {"isHost", true}};
    EXPECT_EQ(call("peer", "getInvite", {{"conversationId", "c1"}}), value(invite));

    // The invite is the same for both users. `isHost` alone depends on who asks: the host is alice
    // and the caller is now bob, so it turns false.
    sign_in("bob");
    BackendObject seen_by_peer = invite;
    seen_by_peer["isHost"] = false;
    EXPECT_EQ(call("peer", "getInvite", {{"conversationId", "c1"}}), value(seen_by_peer));
    // The own user is looked up after the invite has arrived, which makes it the last request in
    // the log.
    EXPECT_EQ(backend.requests().back().target, "/users/me");

    // Without the own user the invite still arrives, not as ours.
    sign_in("alice");
    // The lookup's mapping is `Absorbed`, so its failure does not end the call. With no own id to
    // compare, `isHost` falls back to false even though alice is the host.
    backend.answer("GET", "/users/me", Reply::json({{"error", "boom"}}, 500));
    EXPECT_EQ(call("peer", "getInvite", {{"conversationId", "c1"}}), value(seen_by_peer));
}

// Both requests are answered with canned replies, so each case fixes the invite and the own user
// independently of the backend's world.
TEST_F(MediaDispatch, InviteReplyShapes) {
    struct Case {
        const char* name;
        Json invites;
        Json me;
        client::Outcome outcome;
    };
    auto invite = [](const char* host, const char* payload, double expires, bool is_host) {
        return value(BackendObject{
            {"hostUserId", host}, {"invitePayload", payload}, {"expiresAt", expires}, {"isHost", is_host}});
    };
    // Fields of the wrong type read as empty: a payload of 3 gives "", an expiry of "9" gives 0. A
    // `user` member takes precedence over an id at the top even when it holds none, so the own id
    // is then empty and `isHost` false. Two empty ids do not count as a match either, or an invite
    // without a host would appear to be the caller's own.
    const Case cases[] = {
        {"empty list", {{"invites", Json::array()}}, {{"id", "alice"}}, value(nullptr)},
        {"no invites member", {{"invite", {{"host_user_id", "alice"}}}}, {{"id", "alice"}}, value(nullptr)},
        {"only the first counts",
         {{"invites", {{{"host_user_id", "bob"}, {"invite_payload", "one"}, {"expires_at", 5}},
                       {{"host_user_id", "alice"}, {"invite_payload", "two"}}}}},
         {{"id", "alice"}},
         invite("bob", "one", 5, false)},
        {"an array reply, own id at the top",
         Json::array({{{"host_user_id", "alice"}, {"invite_payload", "p"}, {"expires_at", 1.5}}}),
         {{"id", "alice"}},
         invite("alice", "p", 1.5, true)},
        {"a user member without an id",
         Json::array({{{"host_user_id", "alice"}, {"invite_payload", "p"}}}),
         {{"user", "alice"}, {"id", "alice"}},
         invite("alice", "p", 0, false)},
        {"both ids empty", Json::array({{{"invite_payload", 3}, {"expires_at", "9"}}}), Json::object(),
         invite("", "", 0, false)},
    };
    for (const auto& c : cases) {
        backend.answer("GET", "/conversations/{}/peer-invites", Reply::json(c.invites));
        backend.answer("GET", "/users/me", Reply::json(c.me));
        EXPECT_EQ(call("peer", "getInvite", {{"conversationId", "c1"}}), c.outcome) << c.name;
    }
}

TEST_F(MediaDispatch, PublishInviteSendsTheExpiryAsAnInteger) {
    // Fractions are cut toward zero, so -2.7 becomes -2 and not -3. A string or a missing value
    // gives 0. 1e300 is held at INT64_MAX, because converting a double beyond the integer's range
    // is undefined in C++.
    const std::pair<BackendValue, Json> cases[] = {
        {1700000000.9, 1700000000},          {-2.7, -2},       {BackendValue("1700000000"), 0},
        {BackendValue(), 0},                 {1e300, INT64_MAX}, {std::int64_t{42}, 42},
    };
    for (const auto& [given, sent] : cases) {
        BackendObject args{{"conversationId", "c1"}, {"invitePayload", "p"}};
        // A null case stands for a missing argument, so the key is left out altogether.
        if (!given.is_null()) args["expiresAt"] = given;
        EXPECT_EQ(call("peer", "publishInvite", args), value(nullptr));
        EXPECT_EQ(body_of(backend.requests().back())["expiresAt"], sent) << sent.dump();
    }
}

// --- calls

TEST_F(MediaDispatch, CallRoundTrip) {
    // A call is placed in the direct conversation of its two members.
    backend.with_data([](fixtures::BackendData& data) {
        fixtures::World::Conversation direct;
        direct.id = "c1";
        direct.kind = "direct";
        direct.members = {"alice", "bob"};
        data.world.conversations.push_back(direct);
    });
    const auto started = call("calls", "startCall", {{"conversationId", "c1"}, {"calleeId", "bob"}, {"offerSdp", "o"}});
    // Later steps dereference the id, so the test stops here if there is none and prints whatever
    // came back instead.
    ASSERT_TRUE(started && started->value.as_string()) << (started ? debug_string(started->value) : started.error().text);
    const std::string call_id = *started->value.as_string();

    // Sent while the call is still ringing: a caller's candidates must be accepted before the
    // callee answers.
    EXPECT_EQ(call("calls", "addIceCandidate", {{"callId", call_id}, {"candidate", "from-alice"}}), value(nullptr));
    sign_in("bob");
    EXPECT_EQ(call("calls", "respond", {{"callId", call_id}, {"accept", true}, {"answerSdp", "a"}}), value(nullptr));
    EXPECT_EQ(call("calls", "addIceCandidate", {{"callId", call_id}, {"candidate", "from-bob"}}), value(nullptr));
    // By now the call has one candidate from each side. Bob gets a single entry, alice's, since a
    // party is given the other's candidates and not its own.
    const auto for_bob = call("calls", "listPeerIceCandidates", {{"callId", call_id}});
    ASSERT_TRUE(for_bob && for_bob->value.as_array());
    ASSERT_EQ(for_bob->value.as_array()->size(), 1u);
    EXPECT_EQ(for_bob->value.as_array()->front().as_object()->at("candidate"), BackendValue("from-alice"));

    // Each party reads who calls whom; nobody else learns of the call.
    const BackendValue record = BackendObject{{"callId", call_id},       {"callerId", "alice"}, {"calleeId", "bob"},
                                              {"conversationId", "c1"}, {"status", "active"}};
    EXPECT_EQ(call("calls", "getCall", {{"callId", call_id}}), value(record));
    sign_in("eve");
    // A stranger and an unknown id get different messages. Neither carries the status, because
    // `getCall` is a `Cleaned` row.
    EXPECT_EQ(call("calls", "getCall", {{"callId", call_id}}), message("Not a member of this call"));
    EXPECT_EQ(call("calls", "getCall", {{"callId", "call-none"}}), message("Call not found"));
    sign_in("bob");

    // Answering twice is refused with the server's message.
    EXPECT_EQ(call("calls", "respond", {{"callId", call_id}, {"accept", true}}), message("Not ringing"));
    EXPECT_EQ(call("calls", "endCall", {{"callId", call_id}}), value(nullptr));
    // Reads the backend's record itself, as the null that `endCall` returns does not show that the
    // call's status changed.
    backend.with_data([&](fixtures::BackendData&) { EXPECT_EQ(state->calls->calls.at(call_id).status, "ended"); });
}

// Accepting takes the boolean true. A missing value, false and the string "true" all decline, so a
// malformed argument cannot pick up a call. The reply is canned because no call k1 exists.
TEST_F(MediaDispatch, RespondWithoutAcceptDeclines) {
    backend.answer("POST", "/calls/{}/decline", Reply::json({{"ok", true}}));
    for (const BackendObject& args : {BackendObject{{"callId", "k1"}, {"answerSdp", "a"}},
                                      BackendObject{{"callId", "k1"}, {"accept", false}},
                                      BackendObject{{"callId", "k1"}, {"accept", "true"}}}) {
        // Needed for the count below: each round must send exactly one request, the decline.
        backend.clear_requests();
        EXPECT_EQ(call("calls", "respond", args), value(nullptr));
        const auto sent = backend.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, "/calls/k1/decline");
        // The first case passes an `answerSdp`, which must not leak into a decline.
        EXPECT_TRUE(sent[0].body.empty());
    }
}

TEST_F(MediaDispatch, CreatedIds) {
    struct Case {
        Json reply;
        const char* call_id;  // nullptr: no id
        const char* link_id;
    };
    // Both functions read the same reply, each with its own names. A non-empty string `id` comes
    // first, so the first case gives "a" to both. An empty or numeric `id` is passed over: the
    // second case falls to `call_id` "b" and `link_id` "c", the third to the ids inside `call` and
    // `link`. Where none is usable, there is no id.
    const Case cases[] = {
        {{{"id", "a"}, {"call_id", "b"}, {"link_id", "c"}}, "a", "a"},
        {{{"id", ""}, {"call_id", "b"}, {"link_id", "c"}}, "b", "c"},
        {{{"id", 5}, {"call", {{"id", "inner"}}}, {"link", {{"id", "lnk"}}}}, "inner", "lnk"},
        {{{"call_id", ""}, {"call", {{"id", ""}}}, {"link_id", 7}}, nullptr, nullptr},
        {Json(), nullptr, nullptr},
        {Json::array({"id"}), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        backend.answer("POST", "/calls", Reply::json(c.reply, 201));
        backend.answer("POST", "/voice-links", Reply::json(c.reply));
        // A successful status is not enough: without an id the caller could not refer to the new
        // call, so the function ends with a message of its own.
        EXPECT_EQ(call("calls", "startCall"), c.call_id ? value(c.call_id) : message("Could not start call"))
            << c.reply.dump();
        EXPECT_EQ(call("voice", "publishOffer"), c.link_id ? value(c.link_id) : message("Could not publish voice offer"))
            << c.reply.dump();
    }
    // An empty body reads as null.
    backend.answer("POST", "/calls", Reply::text(200, "", "application/json"));
    EXPECT_EQ(call("calls", "startCall"), message("Could not start call"));
}

TEST_F(MediaDispatch, CandidateListsTakeEitherShape) {
    // The list may be the reply itself or its `candidates` member; under another name, such as
    // `items`, it is not found and the result is empty. An object entry with missing or mistyped
    // fields stays in the list with empty strings.
    const std::pair<Json, BackendArray> cases[] = {
        {Json::array({{{"id", "i1"}, {"candidate", "c1"}}, {{"candidate", 3}}}),
         {BackendObject{{"id", "i1"}, {"candidate", "c1"}}, BackendObject{{"id", ""}, {"candidate", ""}}}},
        {{{"candidates", {{{"id", "i2"}, {"candidate", "c2"}}}}}, {BackendObject{{"id", "i2"}, {"candidate", "c2"}}}},
        {{{"items", Json::array({{{"id", "i3"}}})}}, {}},
    };
    for (const auto& [reply, rows] : cases) {
        backend.answer("GET", "/calls/{}/ice", Reply::json(reply));
        backend.answer("GET", "/voice-links/{}/ice", Reply::json(reply));
        EXPECT_EQ(call("calls", "listPeerIceCandidates", {{"callId", "k"}}), value(rows)) << reply.dump();
        EXPECT_EQ(call("voice", "listLinkIce", {{"linkId", "l"}}), value(rows)) << reply.dump();
    }
    backend.clear_answers();
    backend.answer("GET", "/calls/{}/ice", Reply::text(200, "not json"));
    // Both list functions map failure to an empty list, so an unreadable reply looks just like
    // having no candidates.
    EXPECT_EQ(call("calls", "listPeerIceCandidates", {{"callId", "k"}}), value(BackendArray{}));
}

// --- voice

// Server s1 of alice, bob, carol and dave with the voice channels v1 and v2 and the text channel
// t1; eve belongs to no server.
void seat_voice_world(fixtures::LoopbackBackend& backend) {
    backend.with_data([](fixtures::BackendData& d) {
        auto& store = d.world.server_store;
        store.servers.push_back({{"id", "s1"}, {"name", "Guild"}, {"owner_id", "alice"}});
        // Eve is left out so that she can play the outsider, whose join is refused with 403.
        for (const char* user : {"alice", "bob", "carol", "dave"}) store.members.push_back({{"server_id", "s1"}, {"user_id", user}});
        for (const char* id : {"v1", "v2"})
            store.channels.push_back({{"id", id}, {"server_id", "s1"}, {"name", id}, {"channel_type", "voice"}});
        store.channels.push_back({{"id", "t1"}, {"server_id", "s1"}, {"name", "chat"}, {"channel_type", "text"}});
    });
}

// The text a refused call carries, whichever way its row reports it (a passed failure with its
// status).
std::string media_refusal(const client::Outcome& outcome) {
    // A call that succeeds gives an empty string, so an unexpected success fails the comparison
    // with any expected text.
    if (!outcome) return outcome.error().text;
    return outcome->kind == BackendReply::Kind::ErrorMessage ? outcome->message : std::string();
}

TEST_F(MediaDispatch, VoiceChannelAndLinks) {
    seat_voice_world(backend);
    EXPECT_EQ(call("voice", "join", {{"conversationId", "v1"}}), value(nullptr));
    sign_in("bob");
    EXPECT_EQ(call("voice", "join", {{"conversationId", "v1"}}), value(nullptr));
    const auto present = call("voice", "listInChannel", {{"conversationId", "v1"}});
    ASSERT_TRUE(present && present->value.as_array());
    ASSERT_EQ(present->value.as_array()->size(), 2u);
    // Alice joined before bob, and the list is expected in that order.
    const auto& first = *present->value.as_array()->front().as_object();
    EXPECT_EQ(first.at("userId"), BackendValue("alice"));
    EXPECT_EQ(first.at("displayName"), BackendValue("alice"));
    // The time depends on when the test runs, so it is just required to be set.
    EXPECT_GT(*first.at("joinedAt").as_float64(), 0);

    const auto link = call("voice", "publishOffer", {{"conversationId", "v1"}, {"peerId", "alice"}, {"offerSdp", "o"}});
    ASSERT_TRUE(link && link->value.as_string());
    const std::string link_id = *link->value.as_string();
    // The client's `peerId` has to end up as the link's answerer; this checks it where the backend
    // stores it.
    backend.with_data([&](fixtures::BackendData&) { EXPECT_EQ(state->links[link_id]["answerer_id"], "alice"); });
    EXPECT_EQ(call("voice", "addLinkIce", {{"linkId", link_id}, {"candidate", "bob-c"}}), value(nullptr));
    // Bob made the offer, so the answer has to come from alice. She then reads the one candidate
    // that he added.
    sign_in("alice");
    EXPECT_EQ(call("voice", "publishAnswer", {{"linkId", link_id}, {"answerSdp", "a"}}), value(nullptr));
    const auto ice = call("voice", "listLinkIce", {{"linkId", link_id}});
    ASSERT_TRUE(ice && ice->value.as_array());
    ASSERT_EQ(ice->value.as_array()->size(), 1u);
    EXPECT_EQ(ice->value.as_array()->front().as_object()->at("candidate"), BackendValue("bob-c"));
    EXPECT_EQ(call("voice", "endLink", {{"linkId", link_id}}), value(nullptr));

    EXPECT_EQ(call("voice", "leave", {{"conversationId", "v1"}}), value(nullptr));
    // Alice can still list the channel after leaving it: that takes membership of the server, not
    // presence in the room. Bob is the one who remains.
    const auto after = call("voice", "listInChannel", {{"conversationId", "v1"}});
    ASSERT_TRUE(after && after->value.as_array());
    EXPECT_EQ(after->value.as_array()->size(), 1u);
}

// The backend serves a voice channel to its server's members only, holds twelve people at most,
// and lets only the two users of a link signal it.
TEST_F(MediaDispatch, VoiceRoutesRefuseWhatARealBackendRefuses) {
    seat_voice_world(backend);
    // The loop ends with bob signed in, which makes him the offerer of the link below and alice
    // its answerer.
    for (const char* user : {"alice", "bob"}) {
        sign_in(user);
        ASSERT_EQ(call("voice", "join", {{"conversationId", "v1"}}), value(nullptr));
    }
    const auto made = call("voice", "publishOffer", {{"conversationId", "v1"}, {"peerId", "alice"}, {"offerSdp", "o"}});
    ASSERT_TRUE(made && made->value.as_string());
    const std::string link = *made->value.as_string();

    struct Case {
        const char* user;
        const char* function;
        BackendObject args;
        const char* text;
    };
    // Each case is refused, so none alters the state that the next relies on: alice and bob stay
    // the only two in v1, and the link still waits for its answer afterwards. `join` and
    // `listInChannel` are `Passed` rows and keep the status in their text; the others are
    // `Cleaned` and show the message alone.
    const Case cases[] = {
        {"eve", "join", {{"conversationId", "v1"}}, "403: Not a member of this server"},
        {"eve", "listInChannel", {{"conversationId", "v1"}}, "403: Not a member of this server"},
        {"carol", "join", {{"conversationId", "t1"}}, "400: Not a voice channel"},
        {"carol", "join", {{"conversationId", "nowhere"}}, "404: Channel not found"},
        {"carol", "publishOffer", {{"conversationId", "v1"}, {"peerId", "alice"}, {"offerSdp", "o"}}, "Not in this voice channel"},
        {"alice", "publishOffer", {{"conversationId", "v1"}, {"peerId", "carol"}, {"offerSdp", "o"}},
         "Peer is not in this voice channel"},
        {"alice", "publishOffer", {{"conversationId", "v1"}, {"peerId", "alice"}, {"offerSdp", "o"}}, "answererId required"},
        {"alice", "publishOffer", {{"conversationId", "v1"}, {"peerId", "bob"}, {"offerSdp", ""}}, "Missing offer"},
        {"bob", "publishAnswer", {{"linkId", link}, {"answerSdp", "a"}}, "Only the answerer answers"},
        {"carol", "publishAnswer", {{"linkId", link}, {"answerSdp", "a"}}, "Not a party to this link"},
        {"carol", "addLinkIce", {{"linkId", link}, {"candidate", "c"}}, "Not a party to this link"},
        {"carol", "endLink", {{"linkId", link}}, "Not a party to this link"},
        {"alice", "publishAnswer", {{"linkId", "link-none"}, {"answerSdp", "a"}}, "Link not found"},
        {"alice", "publishAnswer", {{"linkId", link}, {"answerSdp", ""}}, "Missing answer"},
    };
    for (const Case& c : cases) {
        // The cases share one assertion, so the trace tells which user and function failed.
        SCOPED_TRACE(std::string(c.user) + " " + c.function);
        sign_in(c.user);
        EXPECT_EQ(media_refusal(call("voice", c.function, c.args)), c.text);
    }
    // A stranger asking for a link's candidates learns nothing of them.
    sign_in("carol");
    EXPECT_EQ(call("voice", "listLinkIce", {{"linkId", link}}), value(BackendArray{}));

    sign_in("alice");
    // The same answer is sent twice. The first is accepted and changes the link's status, which is
    // why the second is refused.
    ASSERT_EQ(call("voice", "publishAnswer", {{"linkId", link}, {"answerSdp", "a"}}), value(nullptr));
    EXPECT_EQ(media_refusal(call("voice", "publishAnswer", {{"linkId", link}, {"answerSdp", "a"}})),
              "Link is not waiting for an answer");
    // Alice moves to v2: she leaves v1, and her link there ends with it.
    ASSERT_EQ(call("voice", "join", {{"conversationId", "v2"}}), value(nullptr));
    // One person in each room: bob stayed in v1, alice is now in v2. A link needs both its users
    // in the channel, so hers cannot outlive the move.
    backend.with_data([&](fixtures::BackendData&) {
        EXPECT_EQ(state->links[link]["status"], "ended");
        EXPECT_EQ(state->voice["v1"].size(), 1u);
        EXPECT_EQ(state->voice["v2"].size(), 1u);
    });
    EXPECT_EQ(media_refusal(call("voice", "addLinkIce", {{"linkId", link}, {"candidate", "c"}})), "Link has ended");

    // Twelve people fill a room.
    backend.with_data([&](fixtures::BackendData&) {
        // Bob is the only one left in v1, so eleven more make twelve. They are put in directly,
        // with no users or sessions behind them.
        for (int i = 0; i < 11; ++i) state->voice["v1"].push_back({{"user_id", "m" + std::to_string(i)}});
    });
    // Dave belongs to the server, so what refuses him is the size of the room and not his
    // membership.
    sign_in("dave");
    EXPECT_EQ(media_refusal(call("voice", "join", {{"conversationId", "v1"}})), "409: Voice room is full");
    sign_in("bob");
    // The limit applies to newcomers. Someone already present may join again even when the room is
    // full.
    EXPECT_EQ(call("voice", "join", {{"conversationId", "v1"}}), value(nullptr)) << "already in: no change";
}

TEST_F(MediaDispatch, ParticipantRowsTakeEitherShape) {
    // The list is read from the reply itself or from `participants`, not from `users`. In an
    // object entry, a missing name becomes "" and a time that is not a number becomes 0, so "5"
    // gives 0.0 while 12 gives 12.0.
    const std::pair<Json, BackendArray> cases[] = {
        // An entry that is no object is no participant: skipped, not a row with empty fields.
        {Json::array({{{"user_id", "u1"}, {"display_name", "U"}, {"joined_at", 12}}, "stray", Json::array({1})}),
         {BackendObject{{"userId", "u1"}, {"displayName", "U"}, {"joinedAt", 12.0}}}},
        {{{"participants", {{{"user_id", "u2"}, {"joined_at", "5"}}}}},
         {BackendObject{{"userId", "u2"}, {"displayName", ""}, {"joinedAt", 0.0}}}},
        {{{"users", Json::array({{{"user_id", "u3"}}})}}, {}},
    };
    for (const auto& [reply, rows] : cases) {
        backend.answer("GET", "/conversations/{}/voice", Reply::json(reply));
        EXPECT_EQ(call("voice", "listInChannel", {{"conversationId", "v1"}}), value(rows)) << reply.dump();
    }
}

TEST_F(MediaDispatch, IdsAreOneEscapedSegment) {
    // Slashes inside an id are escaped, so it cannot add segments to the path and reach another
    // route. The dots may stay, since with text around them they no longer form a segment of their
    // own.
    call("calls", "endCall", {{"callId", "../../admin"}});
    EXPECT_EQ(backend.requests().back().target, "/calls/..%2F..%2Fadmin/end");
    backend.clear_requests();
    // Escaping does not help here: ".." has no slash and would remain a whole segment meaning the
    // parent path. It is therefore refused before anything is sent.
    EXPECT_EQ(call("voice", "join", {{"conversationId", ".."}}), failed(Kind::Local, "Invalid id"));  // never sent
    EXPECT_TRUE(backend.requests().empty());
    // Unlike `voice:leave`, this function still sends its request when the id is missing.
    call("calls", "endCall");  // a missing id leaves the segment empty
    EXPECT_EQ(backend.requests().back().target, "/calls//end");
}

}  // namespace
}  // namespace quorvane::testing
