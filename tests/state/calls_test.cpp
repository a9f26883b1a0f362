// The one-to-one call in the reducer: who may call, the session's role and key, the call
// requests it asks for, the session's events and the mute switches the audio threads read.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "net/client/client.hpp"
#include "rt/subscriptions/call_events.hpp"
#include "rt/subscriptions/room_voice_events.hpp"
#include "ringtone_door.hpp"
#include "toasts.hpp"
#include "state/status_lines.hpp"
#include "state/update/call_area.hpp"
#include "state/update/reduce.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace ev = quorvane::api::call_event;

namespace {

// A refusal as the client carries it: the status and the backend's words.
q::client::Failure refused(unsigned status, std::string words) {
    return q::client::Failure{q::client::refusal_kind(status), std::to_string(status) + ": " + words, status, words};
}

q::AppState signed_in() {
    q::AppState s;
    s.now.wall_ms = 1'767'000'000'000;  // the steps' time, as the loop stamps it
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->token = "tok-ann";
    s.friends.friends.push_back(q::api::Friend{});
    s.friends.friends.back().user_id = "u-bob";
    s.friends.friends.back().display_name = "Bob";
    s.friends.friends.back().presence = "online";
    return s;
}

// Ann has her direct conversation with Bob open.
q::AppState in_direct_chat() {
    q::AppState s = signed_in();
    s.conversations.selected_conversation_id = "c-ab";
    s.conversations.selected_conversation_kind = "direct";
    s.conversations.selected_peer_user_id = "u-bob";
    return s;
}

q::Effect post(q::AppState& s, q::CallsMsg m) { return q::update::reduce(s, std::move(m)); }
q::Effect loaded(q::AppState& s, std::optional<q::api::MyCall> call) {
    return q::update::reduce(s, q::ResultMsg{msg::MyCallLoaded{std::move(call)}});
}
q::Effect event(q::AppState& s, q::api::CallEvent e) {
    return post(s, msg::CallMediaEvent{std::move(e), s.calls.call_key.value_or("")});
}

q::api::MyCall ringing_from_bob() { return {"call-7", false, "ringing", "Bob", "offer-text"}; }

// The call request an effect asks for, if it is one.
// The call request among the effect's tasks (a call that rang here also takes its
// notification back beside it).
std::optional<q::job::Call<q::CallsTask>> call_request(const q::Effect& e) {
    if (const auto* list = std::get_if<std::vector<q::Effect>>(&e.kind)) {
        for (const auto& part : *list)
            if (auto found = call_request(part)) return found;
        return std::nullopt;
    }
    const auto* job = e.job();
    const auto* calls = job ? std::get_if<q::CallsJob>(job) : nullptr;
    if (!calls) return std::nullopt;
    return std::get<q::job::Call<q::CallsTask>>(*calls);
}

std::string text_arg(const q::job::Call<q::CallsTask>& c, const char* key) {
    const auto* v = c.args.contains(key) ? c.args.at(key).as_string() : nullptr;
    return v ? *v : std::string("<none>");
}

// Once the session names the call it placed, hanging up ends that call at the backend.
void hangs_up_the_call_it_named(q::AppState& s) {
    event(s, ev::Placed{"call-9"});
    event(s, ev::Connecting{});
    EXPECT_EQ(q::status::call_line_text(s), "Connecting...");
    event(s, ev::Connected{});
    EXPECT_EQ(q::status::call_line_text(s), "Connected");
    EXPECT_EQ(s.calls.placed_call->status, "active");
    const auto hang_up = call_request(post(s, msg::EndCall{}));
    ASSERT_TRUE(hang_up);
    EXPECT_EQ(text_arg(*hang_up, "callId"), "call-9");
    EXPECT_FALSE(s.calls.placed_call);
}

}  // namespace

TEST(CallReducer, StartCallOnlyFromAnOpenDirectConversationWithoutACall) {
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> change;
    };
    const Case refused[] = {
        {"group", [](q::AppState& s) { s.conversations.selected_conversation_kind = "group"; }},
        {"no peer", [](q::AppState& s) { s.conversations.selected_peer_user_id.reset(); }},
        {"no conversation", [](q::AppState& s) { s.conversations.selected_conversation_id.reset(); }},
        {"a call rings", [](q::AppState& s) { s.calls.my_call = ringing_from_bob(); }},
        {"signed out", [](q::AppState& s) { s.connection.session.reset(); }},
    };
    for (const auto& c : refused) {
        q::AppState s = in_direct_chat();
        c.change(s);
        EXPECT_TRUE(post(s, msg::StartCall{}).is_none()) << c.name;
        EXPECT_FALSE(s.calls.active_call) << c.name;
        EXPECT_FALSE(s.calls.call_key) << c.name;
        EXPECT_FALSE(q::status::call_line_text(s)) << c.name;
    }

    // Bob is away as the backend tells it: the call is not placed, and the line says why.
    {
        q::AppState away = in_direct_chat();
        away.friends.friends.back().presence = "offline";
        EXPECT_TRUE(post(away, msg::StartCall{}).is_none());
        EXPECT_FALSE(away.calls.active_call);
        EXPECT_FALSE(away.calls.placed_call);
        EXPECT_EQ(q::status::call_line_text(away), "Bob is offline \u2014 calls ring while you are both online");
        EXPECT_EQ(q::status::chat_text(away), q::status::call_line_text(away));
    }
    // Bob's presence hides him (Invisible, a hidden status) but his live link is up: he is there.
    {
        q::AppState hidden = in_direct_chat();
        hidden.friends.friends.back().presence = "offline";
        hidden.peer.peer_link_up["u-bob"] = true;
        post(hidden, msg::StartCall{});
        EXPECT_TRUE(hidden.calls.active_call);
        EXPECT_EQ(q::status::call_line_text(hidden), "Calling...");
    }

    q::AppState s = in_direct_chat();
    EXPECT_TRUE(post(s, msg::StartCall{}).is_none());
    EXPECT_EQ(q::status::call_line_text(s), "Calling...");
    EXPECT_EQ(s.calls.active_call, q::api::CallRole(q::api::call_role::Caller{"c-ab", "u-bob"}));
    ASSERT_TRUE(s.calls.call_key);
    EXPECT_TRUE(std::regex_match(*s.calls.call_key, std::regex("caller-[0-9]{13}"))) << *s.calls.call_key;
    // The caller's card shows the call it placed; the backend never reports it to this side.
    ASSERT_TRUE(s.calls.placed_call);
    EXPECT_EQ(*s.calls.placed_call, (q::api::MyCall{"", true, "ringing", "Bob", ""}));
    EXPECT_TRUE(s.calls.call_command_tx);

    // A second press while the call is placed changes nothing.
    const auto key = s.calls.call_key;
    post(s, msg::StartCall{});
    EXPECT_EQ(s.calls.call_key, key);
}

TEST(CallReducer, RingingPlaysOnceAndAcceptStartsTheCalleeSession) {
    q::AppState s = signed_in();
    const q::Effect first = loaded(s, ringing_from_bob());
    // The notification goes out once, not for every report of the same ringing call.
    const auto* job = first.job();
    const auto* messages = job ? std::get_if<q::MessageJob>(job) : nullptr;
    const auto* notify = messages ? std::get_if<q::job::Notify>(messages) : nullptr;
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->summary, "Incoming call");
    EXPECT_EQ(notify->body, "Bob is calling you");
    EXPECT_TRUE(loaded(s, ringing_from_bob()).is_none());
    EXPECT_FALSE(s.calls.active_call);

    post(s, msg::AcceptIncomingCall{});
    EXPECT_EQ(q::status::call_line_text(s), "Connecting...");
    EXPECT_EQ(s.calls.active_call, q::api::CallRole(q::api::call_role::Callee{"call-7", "offer-text"}));
    EXPECT_EQ(s.calls.call_key, "callee-call-7");

    // The backend's "no call" ends the session that answered it.
    loaded(s, std::nullopt);
    EXPECT_FALSE(s.calls.active_call);
    EXPECT_FALSE(s.calls.call_key);
    EXPECT_FALSE(q::status::call_line_text(s));
    EXPECT_FALSE(s.calls.my_call);
}

TEST(CallReducer, TheRingtoneStopsWhereverTheCallLeavesRinging) {
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> leave;
    };
    const Case cases[] = {
        {"accepted", [](q::AppState& s) { post(s, msg::AcceptIncomingCall{}); }},
        {"declined", [](q::AppState& s) { post(s, msg::RespondCall{}); }},
        {"connected before the backend's word",
         [](q::AppState& s) {
             post(s, msg::AcceptIncomingCall{});
             event(s, ev::Connected{});
             auto answered = ringing_from_bob();
             answered.status = "active";
             loaded(s, answered);
         }},
        {"answered elsewhere",
         [](q::AppState& s) {
             auto answered = ringing_from_bob();
             answered.status = "active";
             loaded(s, answered);
         }},
        {"ended by the caller", [](q::AppState& s) { loaded(s, std::nullopt); }},
        {"the answer failed",
         [](q::AppState& s) {
             post(s, msg::AcceptIncomingCall{});
             event(s, ev::Failed{.text = "Call not found"});
         }},
        {"the decline was refused", [](q::AppState& s) { post(s, msg::CallRequestDone{refused(404, "Call not found"), "call-7"}); }},
        {"signed out", [](q::AppState& s) { s.reset_for_sign_out(); }},
    };
    for (const auto& c : cases) {
        q::testing::RingtoneDoor door;
        q::AppState s = signed_in();
        loaded(s, ringing_from_bob());
        ASSERT_TRUE(door.rings()) << c.name;
        c.leave(s);
        EXPECT_FALSE(door.rings()) << c.name;
        // Later reports of the same call do not start it again.
        if (s.connection.session) loaded(s, s.calls.my_call);
        EXPECT_FALSE(door.rings()) << c.name;
        EXPECT_EQ(door.starts(), 1u) << c.name;
    }

    // A call answered or declined here rings no more, even while the backend still says it rings;
    // the next call rings again.
    q::testing::RingtoneDoor door;
    q::AppState s = signed_in();
    loaded(s, ringing_from_bob());
    post(s, msg::RespondCall{});
    loaded(s, ringing_from_bob());
    EXPECT_FALSE(door.rings());
    auto next = ringing_from_bob();
    next.call_id = "call-8";
    loaded(s, next);
    EXPECT_TRUE(door.rings());
    EXPECT_EQ(door.starts(), 2u);
}

TEST(CallReducer, ARefusedAnswerOrDeclineEndsTheCard) {
    q::AppState s = signed_in();
    loaded(s, ringing_from_bob());
    // A refusal for another call changes nothing here.
    post(s, msg::CallRequestDone{refused(404, "Call not found"), "call-6"});
    EXPECT_EQ(s.calls.my_call, ringing_from_bob());
    // A failure that was no refusal keeps the card: the user may try again.
    q::client::Failure lost{q::client::Failure::Kind::Network, "read failed: end of stream"};
    lost.cause = q::client::Failure::Cause::AnswerLost;
    post(s, msg::CallRequestDone{lost, std::nullopt});
    EXPECT_EQ(s.calls.my_call, ringing_from_bob());
    EXPECT_EQ(q::status::chat_text(s), "Network error \u2014 check your connection and try again");
    post(s, msg::CallRequestDone{refused(404, "Call not found"), "call-7"});
    EXPECT_FALSE(s.calls.my_call);
    EXPECT_EQ(q::status::chat_text(s), "Could not decline the call: Call not found");

    // An answer the session could not give ends the card as it ends the session.
    loaded(s, ringing_from_bob());
    post(s, msg::AcceptIncomingCall{});
    event(s, ev::Failed{.text = "Call not found"});
    EXPECT_FALSE(s.calls.my_call);
    EXPECT_EQ(q::status::call_line_text(s), "Call failed: Call not found");

    // Nothing is left to do about a call the backend no longer holds: at the housekeeping tick
    // once its few seconds have passed, the words go; before, they stay.
    EXPECT_EQ(q::status::chat_text(s), "Call failed: Call not found");
    const auto tick = [](q::AppState& st) { q::update::reduce(st, q::WindowMsg{msg::Tick{}}); };
    s.now.mono += q::update::gone_call_line_lifetime - std::chrono::milliseconds(1);
    tick(s);
    EXPECT_EQ(q::status::chat_text(s), "Call failed: Call not found");
    s.now.mono += std::chrono::milliseconds(1);
    tick(s);
    EXPECT_FALSE(q::status::chat_text(s));
    EXPECT_FALSE(q::status::call_line_text(s));
}

TEST(CallReducer, AcceptWantsACallPlacedByTheOtherSide) {
    q::AppState s = signed_in();
    post(s, msg::AcceptIncomingCall{});
    EXPECT_FALSE(s.calls.active_call);
    auto own = ringing_from_bob();
    own.is_caller = true;
    s.calls.my_call = own;
    post(s, msg::AcceptIncomingCall{});
    EXPECT_FALSE(s.calls.active_call);
}

TEST(CallReducer, DeclineAndHangUpAskForTheirRequests) {
    q::AppState s = signed_in();
    // Without a call neither asks the backend anything; ending still clears the local session.
    EXPECT_TRUE(post(s, msg::RespondCall{}).is_none());
    s.calls.call_line = q::CallLine{q::CallCause::Calling};
    EXPECT_TRUE(post(s, msg::EndCall{}).is_none());
    EXPECT_FALSE(q::status::call_line_text(s));

    s.calls.my_call = ringing_from_bob();
    const auto decline = call_request(post(s, msg::RespondCall{}));
    ASSERT_TRUE(decline);
    EXPECT_EQ(decline->task, q::CallsTask::Decline);
    EXPECT_EQ(text_arg(*decline, "sessionToken"), "tok-ann");
    EXPECT_EQ(text_arg(*decline, "callId"), "call-7");
    ASSERT_TRUE(decline->args.contains("accept"));
    EXPECT_EQ(decline->args.at("accept"), q::api::BackendValue(false));
    EXPECT_EQ(s.calls.my_call, ringing_from_bob());  // the backend's report ends it

    post(s, msg::AcceptIncomingCall{});
    const auto hang_up = call_request(post(s, msg::EndCall{}));
    ASSERT_TRUE(hang_up);
    EXPECT_EQ(hang_up->task, q::CallsTask::EndCall);
    EXPECT_EQ(text_arg(*hang_up, "callId"), "call-7");
    EXPECT_FALSE(hang_up->args.contains("accept"));
    EXPECT_FALSE(s.calls.active_call);
    EXPECT_FALSE(s.calls.call_key);
}

TEST(CallReducer, CallerLearnsItsCallAndHangsItUp) {
    q::AppState s = in_direct_chat();
    post(s, msg::StartCall{});
    // Before the session names the call there is nothing to end at the backend.
    q::AppState unnamed = s;
    EXPECT_TRUE(post(unnamed, msg::EndCall{}).is_none());
    EXPECT_FALSE(unnamed.calls.placed_call);

    event(s, ev::Placed{});
    hangs_up_the_call_it_named(s);
}

TEST(CallReducer, ACallNamedOnlyAfterItsSessionWasLetGoIsEndedAtTheBackend) {
    q::AppState s = in_direct_chat();
    post(s, msg::StartCall{});
    const std::string cancelled = *s.calls.call_key;
    // Cancelled before the session named its call: there is nothing to end yet.
    EXPECT_TRUE(post(s, msg::EndCall{}).is_none());

    // Its word of the call comes after all: nobody here carries that call on.
    const auto end = call_request(post(s, msg::CallMediaEvent{ev::Placed{"call-5"}, cancelled}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->task, q::CallsTask::EndFailedCall);
    EXPECT_EQ(text_arg(*end, "sessionToken"), "tok-ann");
    EXPECT_EQ(text_arg(*end, "callId"), "call-5");
    EXPECT_FALSE(q::status::call_line_text(s));
    EXPECT_FALSE(s.calls.placed_call);

    // A new call is placed meanwhile: the late word ends the old call and leaves the new one be.
    s.now.wall_ms += 1;  // keys count milliseconds
    post(s, msg::StartCall{});
    const auto key = s.calls.call_key;
    ASSERT_NE(key, cancelled);
    const auto late = call_request(post(s, msg::CallMediaEvent{ev::Placed{"call-6"}, cancelled}));
    ASSERT_TRUE(late);
    EXPECT_EQ(text_arg(*late, "callId"), "call-6");
    EXPECT_EQ(s.calls.call_key, key);
    EXPECT_EQ(q::status::call_line_text(s), "Calling...");
    EXPECT_EQ(s.calls.placed_call->call_id, "");

    // Its other events, and a placing that named no call, end nothing.
    for (const q::api::CallEvent& e : {q::api::CallEvent(ev::Placed{}), q::api::CallEvent(ev::Connecting{}),
                                       q::api::CallEvent(ev::Ended{}), q::api::CallEvent(ev::Failed{.text = "gone"})}) {
        EXPECT_TRUE(post(s, msg::CallMediaEvent{e, cancelled}).is_none()) << q::api::call_event_kind(e);
    }
    EXPECT_EQ(q::status::call_line_text(s), "Calling...");
    // Signed out, no request can go.
    s.connection.session.reset();
    EXPECT_TRUE(post(s, msg::CallMediaEvent{ev::Placed{"call-7"}, cancelled}).is_none());
}

TEST(CallReducer, SessionEventsSetTheStatusAndEndTheCall) {
    q::AppState s = signed_in();
    loaded(s, ringing_from_bob());
    post(s, msg::AcceptIncomingCall{});
    event(s, ev::Placed{});
    EXPECT_EQ(q::status::call_line_text(s), "Connecting...");
    event(s, ev::Connected{});
    EXPECT_EQ(q::status::call_line_text(s), "Connected");
    // The card turns to the running call even before the backend's word of the answer.
    EXPECT_EQ(s.calls.my_call->status, "active");
    event(s, ev::Ended{});
    EXPECT_FALSE(s.calls.active_call);
    EXPECT_FALSE(s.calls.call_key);
    EXPECT_FALSE(q::status::call_line_text(s));
}

TEST(CallReducer, AFailedSessionShowsWhyAndEndsTheCallAtTheBackend) {
    q::AppState s = signed_in();
    loaded(s, ringing_from_bob());
    post(s, msg::AcceptIncomingCall{});
    const auto end = call_request(event(s, ev::Failed{ev::Failed::Kind::CannotJoin}));
    EXPECT_EQ(q::status::call_line_text(s), "Call failed: Could not join call");
    EXPECT_EQ(q::status::chat_text(s), "Call failed: Could not join call");
    EXPECT_FALSE(s.calls.active_call);
    EXPECT_FALSE(s.calls.call_key);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->task, q::CallsTask::EndFailedCall);
    EXPECT_EQ(text_arg(*end, "callId"), "call-7");

    // A later refusal of either request says which it was, with the backend's words (trimmed);
    // a request that went through adds nothing.
    const struct {
        msg::CallRequest request;
        q::CallCause cause;
        const char* shown;
    } refusals[] = {
        {msg::CallRequest::HangUp, q::CallCause::HangUpRefused, "Could not hang up: Not ringing"},
        {msg::CallRequest::Decline, q::CallCause::DeclineRefused, "Could not decline the call: Not ringing"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.shown);
        post(s, msg::CallRequestDone{refused(409, "  Not ringing "), std::nullopt, r.request});
        ASSERT_TRUE(s.calls.end_line);
        EXPECT_EQ(s.calls.end_line->cause, r.cause);
        EXPECT_EQ(q::status::call_line_text(s), r.shown);
        EXPECT_EQ(q::status::chat_text(s), r.shown);
        post(s, msg::CallRequestDone{});
        EXPECT_EQ(q::status::call_line_text(s), r.shown);
    }
}

// The failures of a session, by kind and with what it measured, in the words of the one place.
const struct FailureWords {
    const char* name;
    ev::Failed failure;
    const char* shown;
} failure_words[] = {
    {"no answer", {ev::Failed::Kind::NoAnswer}, "No answer"},
    {"the backend's refusal", {ev::Failed::Kind::Refused, "You cannot call this user"}, "Call failed: You cannot call this user"},
    // The backend's answer in the words of the failure it stands for, by its status.
    {"a refusal with its status", {.kind = ev::Failed::Kind::Refused, .text = " You cannot call this user\n", .status = 403},
     "Call failed: You cannot call this user"},
    {"a refusal without words", {.kind = ev::Failed::Kind::Refused, .text = "request failed", .status = 409},
     "Call failed: Something went wrong"},
    {"a server's failure in its words", {.kind = ev::Failed::Kind::Refused, .text = "Database locked", .status = 500},
     "Call failed: Database locked"},
    {"a server's failure saying nothing", {.kind = ev::Failed::Kind::Refused, .text = "Service Unavailable", .status = 503},
     "Call failed: The server is not available right now \u2014 try again later"},
    {"a reply the client could not read", {ev::Failed::Kind::Refused, "bad json: unexpected end"},
     "Call failed: The server sent a reply that could not be read"},
    // The transport's own words go to the log, whatever they say.
    {"the backend out of reach", {ev::Failed::Kind::Unreachable, "request failed: Connection refused"},
     "Call failed: Network error \u2014 check your connection and try again"},
    {"the connection lost", {ev::Failed::Kind::ConnectionLost}, "Call failed: Connection lost"},
    {"timed out while checking",
     {.kind = ev::Failed::Kind::TimedOut, .ice = q::api::IceState::Checking, .local_candidates = 3, .remote_candidates = 1},
     "Call failed: Connection timed out (ICE state: checking, local candidates: 3, remote: 1)"},
    {"timed out before any state", {.kind = ev::Failed::Kind::TimedOut},
     "Call failed: Connection timed out (ICE state: Unspecified, local candidates: 0, remote: 0)"},
    {"silent for the shipped period", {.kind = ev::Failed::Kind::Silent, .seconds = 10},
     "Call failed: Lost contact with the other side: nothing arrived for 10 seconds"},
    {"silent for one second", {.kind = ev::Failed::Kind::Silent, .seconds = 1},
     "Call failed: Lost contact with the other side: nothing arrived for 1 second"},
    {"no microphone", {.kind = ev::Failed::Kind::DevicesMissing, .missing = q::api::MissingDevices::Microphone},
     "No microphone found. Plug one in or pick another input in Settings, then call again."},
    {"no speaker", {.kind = ev::Failed::Kind::DevicesMissing, .missing = q::api::MissingDevices::Speaker},
     "No speaker or headphones found. Plug them in or pick another output in Settings, then call again."},
    {"neither", {.kind = ev::Failed::Kind::DevicesMissing, .missing = q::api::MissingDevices::Both},
     "No microphone or speaker found. Plug one in or check your sound settings, then call again."},
    {"a microphone that did not open",
     {.kind = ev::Failed::Kind::Device,
      .device = {q::api::DeviceFailure::Device::Microphone, q::api::DeviceFailure::Kind::CannotOpen, "device busy"}},
     "Call failed: Could not open the microphone: device busy. Check the microphone in your sound server's settings "
     "(PulseAudio or PipeWire)."},
    {"a speaker gone", {.kind = ev::Failed::Kind::Device, .device = {q::api::DeviceFailure::Device::Speaker}},
     "Call failed: No speaker/headphones found. Check that your sound server (PulseAudio or PipeWire) is running and has "
     "an output."},
    {"no media library", {ev::Failed::Kind::NoMedia, "GStreamer's libraries have no gst_bin_add"},
     "Call failed: Could not start call: GStreamer's libraries have no gst_bin_add"},
    {"the caller's side", {ev::Failed::Kind::CannotStart}, "Call failed: Could not start call"},
    {"the callee's side", {ev::Failed::Kind::CannotJoin}, "Call failed: Could not join call"},
    {"no callee", {ev::Failed::Kind::NoTarget}, "Call failed: Missing call target"},
    {"no call", {ev::Failed::Kind::NoCall}, "Call failed: Missing call"},
    {"no offer", {ev::Failed::Kind::NoOffer}, "Call failed: Missing call offer"},
    {"a bad offer", {ev::Failed::Kind::BadOffer}, "Call failed: Bad call offer"},
    {"no microphone track", {ev::Failed::Kind::NoMicTrack}, "Call failed: Could not attach microphone track"},
};

// What the user is told when a call ends without them ending it: in plain words, where the
// call was.
TEST(CallReducer, AnUnansweredDeclinedOrFailedCallSaysSoInPlainWords) {
    std::vector<std::pair<std::string, q::api::CallEvent>> ends{{"Call declined", ev::Ended{true}}};
    for (const auto& f : failure_words) ends.emplace_back(f.shown, f.failure);
    for (const auto& [shown, end] : ends) {
        SCOPED_TRACE(shown);
        q::AppState s = in_direct_chat();
        post(s, msg::StartCall{});
        event(s, ev::Placed{"call-3"});
        event(s, end);
        EXPECT_FALSE(s.calls.placed_call);
        EXPECT_FALSE(s.calls.call_key);
        EXPECT_EQ(q::status::call_line_text(s), shown);
        EXPECT_EQ(q::status::chat_text(s), shown);
    }
    // An end the user made, or a peer's hang-up of a running call, adds no word.
    q::AppState s = in_direct_chat();
    post(s, msg::StartCall{});
    event(s, ev::Ended{});
    EXPECT_FALSE(q::status::call_line_text(s));
    EXPECT_FALSE(q::status::chat_text(s));
}

// A catalogue row as the visible-lines test reads it: each placeholder stands for some text.
std::regex row_pattern(std::string_view row) {
    static const std::regex placeholder(R"(\\\{[a-z]+\\\})");
    const std::string escaped = std::regex_replace(std::string(row), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex("^" + std::regex_replace(escaped, placeholder, ".+") + "$");
}

// Each failure the session reports by kind is a row of the call catalogue of its own, beside the
// row that frames the backend's refusal of the call: only the backend's refusal is said by that.
TEST(CallReducer, EveryFailureKindIsARowOfTheCallCatalogue) {
    const std::string_view backend_row = "Call failed: {detail}";
    std::vector<std::pair<std::string_view, std::regex>> rows;
    for (const auto row : q::status::call_catalogue())
        if (row != backend_row) rows.emplace_back(row, row_pattern(row));
    EXPECT_EQ(rows.size() + 1, q::status::call_catalogue().size());
    std::set<ev::Failed::Kind> kinds;
    for (const auto& f : failure_words) kinds.insert(f.failure.kind);
    EXPECT_EQ(kinds.size(), static_cast<std::size_t>(ev::Failed::Kind::NoMicTrack) + 1) << "every kind has its words";
    for (const auto& f : failure_words) {
        SCOPED_TRACE(f.name);
        const bool foreign = f.failure.kind == ev::Failed::Kind::Refused;
        std::vector<std::string_view> matched;
        for (const auto& [row, pattern] : rows)
            if (std::regex_match(std::string(f.shown), pattern)) matched.push_back(row);
        EXPECT_EQ(matched.size(), foreign ? 0u : 1u) << (matched.empty() ? "" : matched.front());
    }
}

// A device's failure in the words a call or a voice room says, and a room's missing devices.
TEST(CallReducer, DeviceFailuresInPlainWords) {
    using D = q::api::DeviceFailure::Device;
    using K = q::api::DeviceFailure::Kind;
    const struct {
        q::api::DeviceFailure failure;
        const char* shown;
    } cases[] = {
        {{D::Microphone, K::NotFound}, "No microphone found. Plug one in or pick a different input in Settings."},
        {{D::Microphone, K::NoConfig}, "Could not read microphone configuration."},
        {{D::Microphone, K::Format, "U8"}, "Microphone sample format U8 is not supported."},
        {{D::Microphone, K::Late}, "The microphone stream did not respond in time."},
        {{D::Microphone, K::CannotOpen, "device busy"},
         "Could not open the microphone: device busy. Check the microphone in your sound server's settings (PulseAudio or "
         "PipeWire)."},
        {{D::Microphone, K::CannotStart, "suspended"}, "Could not start the microphone: suspended"},
        {{D::Speaker, K::NotFound},
         "No speaker/headphones found. Check that your sound server (PulseAudio or PipeWire) is running and has an output."},
        {{D::Speaker, K::NoConfig}, "Could not read speaker configuration."},
        {{D::Speaker, K::Format, "I64"}, "Speaker sample format I64 is not supported."},
        {{D::Speaker, K::Late}, "The speaker stream did not respond in time."},
        {{D::Speaker, K::CannotOpen, "device busy"}, "Could not open the speaker: device busy."},
        {{D::Speaker, K::CannotStart, "suspended"}, "Could not start the speaker: suspended"},
    };
    for (const auto& c : cases) EXPECT_EQ(q::status::device_text(c.failure), c.shown);
    using M = q::api::MissingDevices;
    EXPECT_EQ(q::status::missing_devices_text(M::Microphone, true),
              "No microphone found. Plug one in or pick another input in Settings, then join again.");
    EXPECT_EQ(q::status::missing_devices_text(M::Speaker, true),
              "No speaker or headphones found. Plug them in or pick another output in Settings, then join again.");
    EXPECT_EQ(q::status::missing_devices_text(M::Both, true),
              "No microphone or speaker found. Plug one in or check your sound settings, then join again.");
}

// A call that rang here and went unanswered leaves "Missed call from {name}"; one the user
// answered or declined here does not.
TEST(CallReducer, ARingingCallThatGoesUnansweredIsAMissedCall) {
    q::AppState missed = signed_in();
    loaded(missed, ringing_from_bob());
    loaded(missed, std::nullopt);
    EXPECT_EQ(q::testing::shown_toast(missed), "Missed call from Bob");

    q::AppState declined = signed_in();
    loaded(declined, ringing_from_bob());
    post(declined, msg::RespondCall{});
    loaded(declined, std::nullopt);
    EXPECT_FALSE(q::testing::shown_toast(declined));

    q::AppState answered = signed_in();
    loaded(answered, ringing_from_bob());
    post(answered, msg::AcceptIncomingCall{});
    auto running = ringing_from_bob();
    running.status = "active";
    loaded(answered, running);
    loaded(answered, std::nullopt);
    EXPECT_FALSE(q::testing::shown_toast(answered));
}

TEST(CallReducer, EventsOfAnEndedSessionAreDropped) {
    q::AppState s = signed_in();
    loaded(s, ringing_from_bob());
    post(s, msg::AcceptIncomingCall{});
    const std::string old_key = *s.calls.call_key;
    post(s, msg::EndCall{});
    // The hung-up session's failure, still on its way, must not show or end anything.
    EXPECT_TRUE(post(s, msg::CallMediaEvent{ev::Failed{.text = "connection closed"}, old_key}).is_none());
    EXPECT_FALSE(q::status::call_line_text(s));
    EXPECT_FALSE(q::status::chat_text(s));
}

// What the microphone of the room's session and of the call's session read, as the
// subscriptions hand them over.
bool room_hears(const q::AppState& s) { return !q::subscriptions::room_voice_session(s)->mic_muted->load(); }
bool room_deaf(const q::AppState& s) { return q::subscriptions::room_voice_session(s)->deafened->load(); }
bool call_hears(const q::AppState& s) { return !q::subscriptions::call_task_args(s)->mic_muted->load(); }

TEST(CallReducer, ACallGetsItsOwnMuteSwitchesAndTheRoomKeepsItsOwn) {
    q::AppState s = in_direct_chat();
    s.connection.session->user_id = "u-ann";
    post(s, msg::VoiceJoinLeaveDone{std::optional<std::string>("v-lounge")});
    ASSERT_TRUE(room_hears(s));
    post(s, msg::ToggleMicMute{});
    post(s, msg::ToggleOutputMute{});
    ASSERT_FALSE(room_hears(s));

    // Calling from the room: the call starts live, the room still does not hear the user.
    post(s, msg::StartCall{});
    EXPECT_TRUE(call_hears(s));
    EXPECT_FALSE(s.calls.mic_muted->load());
    EXPECT_FALSE(room_hears(s));
    EXPECT_TRUE(room_deaf(s));
    // The controls act on the call now; the room is left as the user set it.
    post(s, msg::ToggleMicMute{});
    EXPECT_FALSE(call_hears(s));
    post(s, msg::ToggleMicMute{});
    EXPECT_TRUE(call_hears(s));
    EXPECT_FALSE(room_hears(s));

    // Once the call is over the controls are the room's again, as the user left them.
    post(s, msg::EndCall{});
    EXPECT_TRUE(s.calls.mic_muted->load());
    EXPECT_TRUE(s.calls.speaker_muted->load());
    post(s, msg::ToggleMicMute{});
    EXPECT_TRUE(room_hears(s));
    post(s, msg::ToggleMicMute{});

    // An answered call likewise; a second call after it still leaves the room's switches alone.
    s.calls.my_call = ringing_from_bob();
    post(s, msg::AcceptIncomingCall{});
    EXPECT_TRUE(call_hears(s));
    EXPECT_FALSE(room_hears(s));
    loaded(s, std::nullopt);
    EXPECT_FALSE(room_hears(s));
    s.calls.my_call = ringing_from_bob();
    post(s, msg::AcceptIncomingCall{});
    post(s, msg::CallMediaEvent{ev::Failed{.text = "gone"}, *s.calls.call_key});
    EXPECT_FALSE(room_hears(s));
    EXPECT_TRUE(s.calls.mic_muted->load());

    // Joining a room during a call stops the call: the room starts live on the switches it reads.
    s.calls.my_call = ringing_from_bob();
    post(s, msg::AcceptIncomingCall{});
    post(s, msg::VoiceJoinLeaveDone{std::optional<std::string>("v-other")});
    EXPECT_TRUE(room_hears(s));
    EXPECT_FALSE(room_deaf(s));
    post(s, msg::ToggleMicMute{});
    EXPECT_FALSE(room_hears(s));

    // Leaving the room during a call: the call's switches stay the controls' after it.
    s.calls.my_call = ringing_from_bob();
    post(s, msg::AcceptIncomingCall{});
    const auto call_mic = s.calls.mic_muted;
    post(s, msg::LeaveVoice{});
    post(s, msg::EndCall{});
    EXPECT_EQ(s.calls.mic_muted, call_mic);

    // Outside a room every call has new switches too, and sign-out clears them in place.
    const auto before = s.calls.mic_muted;
    before->store(true);
    s.calls.my_call = ringing_from_bob();
    post(s, msg::AcceptIncomingCall{});
    EXPECT_NE(s.calls.mic_muted, before);
    EXPECT_TRUE(call_hears(s));
    const auto speaker = s.calls.speaker_muted;
    post(s, msg::ToggleOutputMute{});
    s.reset_for_sign_out();
    EXPECT_EQ(s.calls.speaker_muted, speaker);
    EXPECT_FALSE(speaker->load());
}

TEST(CallReducer, MuteAllMutesBothUnlessBothAreMuted) {
    struct Case {
        bool mic, speaker, after;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
        q::AppState s = signed_in();
        s.calls.mic_muted->store(c.mic);
        s.calls.speaker_muted->store(c.speaker);
        post(s, msg::ToggleMuteAll{});
        EXPECT_EQ(s.calls.mic_muted->load(), c.after) << c.mic << c.speaker;
        EXPECT_EQ(s.calls.speaker_muted->load(), c.after) << c.mic << c.speaker;
    }
}

TEST(CallReducer, EachCallGetsItsOwnCommandChannel) {
    q::AppState s = in_direct_chat();
    post(s, msg::StartCall{});
    const auto first_slot = s.calls.call_command_rx;
    auto first_tx = *s.calls.call_command_tx;
    ASSERT_TRUE(first_slot->receiver);
    post(s, msg::EndCall{});
    post(s, msg::StartCall{});
    EXPECT_NE(s.calls.call_command_rx, first_slot);
    ASSERT_TRUE(s.calls.call_command_rx->receiver);
    // The first slot's receiver was never taken: dropping it closes the old channel.
    first_slot->receiver.reset();
    EXPECT_FALSE(first_tx.send(q::api::call_command::StopShare{}));
    EXPECT_TRUE(s.calls.call_command_tx->send(q::api::call_command::StopShare{}));
}

namespace {

// The backend's friends list, with Bob's presence as given.
q::Effect bob_is(q::AppState& s, const char* presence) {
    auto friends = s.friends.friends;
    friends.front().presence = presence;
    return q::update::reduce(s, q::ResultMsg{msg::FriendsLoaded{std::move(friends)}});
}

// The request to end the call at the backend that an effect (or a batch of them) asks for.
std::optional<std::string> ended_at_backend(const q::Effect& e) {
    if (const auto* batch = std::get_if<std::vector<q::Effect>>(&e.kind)) {
        for (const auto& part : *batch)
            if (auto id = ended_at_backend(part)) return id;
        return std::nullopt;
    }
    const auto request = call_request(e);
    if (!request || request->task != q::CallsTask::EndFailedCall) return std::nullopt;
    return text_arg(*request, "callId");
}

}  // namespace

// Bob's presence turns offline while a call with him rings or is placed and nothing else of him
// is up: it ends here at once, with the line the conversation shows for him ("Bob went offline"),
// and at the backend. A call whose media flows, or whose peer's live link is up, goes on: a
// presence word alone (Invisible, a hidden status) ends no call.
TEST(CallReducer, ACallWithAPeerTheBackendReportsOfflineEndsOnlyWithNothingUp) {
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> call;
        bool ends;
        bool ended_at_backend;
        const char* line;  // none for a call that only rang here: a missed call
    };
    const Case cases[] = {
        {"ringing here", [](q::AppState& s) { loaded(s, ringing_from_bob()); }, true, false, nullptr},
        {"answered here and running",
         [](q::AppState& s) {
             loaded(s, ringing_from_bob());
             post(s, msg::AcceptIncomingCall{});
             event(s, ev::Connected{});
         },
         false, false, nullptr},
        {"placed here, ringing there",
         [](q::AppState& s) {
             post(s, msg::StartCall{});
             event(s, ev::Placed{"call-9"});
         },
         true, true, "Bob went offline"},
        {"placed here, ringing there, the live link up",
         [](q::AppState& s) {
             s.peer.peer_link_up["u-bob"] = true;
             post(s, msg::StartCall{});
             event(s, ev::Placed{"call-9"});
         },
         false, false, nullptr},
        {"placed here, running",
         [](q::AppState& s) {
             post(s, msg::StartCall{});
             event(s, ev::Placed{"call-9"});
             event(s, ev::Connected{});
         },
         false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::testing::RingtoneDoor door;
        q::AppState s = in_direct_chat();
        s.friends.friends.front().presence = "online";
        loaded(s, std::nullopt);
        c.call(s);
        if (s.calls.my_call) s.calls.my_call->peer_user_id = "u-bob";  // as the call's record names him
        const bool had_session = s.calls.active_call.has_value();
        const q::Effect e = bob_is(s, "offline");
        EXPECT_EQ(ended_at_backend(e).has_value(), c.ended_at_backend);
        if (!c.ends) {
            EXPECT_EQ(s.calls.active_call.has_value(), had_session);
            EXPECT_TRUE(s.calls.call_key);
            EXPECT_NE(q::status::call_line_text(s), "Bob went offline");
            EXPECT_FALSE(q::status::chat_text(s));
            continue;
        }
        EXPECT_FALSE(s.calls.active_call);
        EXPECT_FALSE(s.calls.call_key);
        EXPECT_FALSE(s.calls.my_call);
        EXPECT_FALSE(s.calls.placed_call);
        EXPECT_FALSE(door.rings());
        if (c.line) {
            EXPECT_EQ(q::status::call_line_text(s), c.line);
            EXPECT_EQ(q::status::chat_text(s), c.line);
        } else {
            EXPECT_EQ(q::testing::last_toast(s), "Missed call from Bob");
            // Reported again by a backend that still holds it, it rings no more.
            auto again = ringing_from_bob();
            again.peer_user_id = "u-bob";
            loaded(s, again);
            EXPECT_FALSE(door.rings());
        }
    }
}

// The backend ends a gone user's call as it tells their presence, so the session's end (or the
// failure of its connection to a program that was killed) may come first: the line follows with
// the presence. A call that ended with a word of its own, or long before, is not explained by
// it; an offline word for someone else changes nothing.
TEST(CallReducer, AQuietEndExplainedByThePresenceThatFollows) {
    q::AppState s = in_direct_chat();
    s.friends.friends.front().presence = "online";
    post(s, msg::StartCall{});
    event(s, ev::Placed{"call-9"});
    event(s, ev::Connected{});
    event(s, ev::Ended{});
    EXPECT_FALSE(q::status::chat_text(s));
    bob_is(s, "offline");
    EXPECT_EQ(q::status::chat_text(s), "Bob went offline");

    bob_is(s, "online");
    post(s, msg::StartCall{});
    EXPECT_FALSE(q::status::chat_text(s)) << "the next call clears the line";
    event(s, ev::Ended{true});
    EXPECT_EQ(q::status::chat_text(s), "Call declined");
    bob_is(s, "offline");
    EXPECT_EQ(q::status::chat_text(s), "Call declined");

    // A call answered here that the backend reports gone, just before his presence.
    s = in_direct_chat();
    s.friends.friends.front().presence = "online";
    auto ringing = ringing_from_bob();
    ringing.peer_user_id = "u-bob";
    loaded(s, ringing);
    post(s, msg::AcceptIncomingCall{});
    event(s, ev::Connected{});
    loaded(s, std::nullopt);
    EXPECT_FALSE(s.calls.active_call);
    bob_is(s, "offline");
    EXPECT_EQ(q::status::chat_text(s), "Bob went offline");

    // The killed program's connection failed before the backend's word: the failure says what it
    // knows, then the word says why.
    s = in_direct_chat();
    s.friends.friends.front().presence = "online";
    post(s, msg::StartCall{});
    event(s, ev::Placed{"call-9"});
    event(s, ev::Connected{});
    event(s, ev::Failed{ev::Failed::Kind::ConnectionLost});
    EXPECT_EQ(q::status::chat_text(s), "Call failed: Connection lost");
    bob_is(s, "offline");
    EXPECT_EQ(q::status::chat_text(s), "Bob went offline");
}

// The other order: his presence turns offline while the call's media still flows (the call goes
// on), and the call's quiet end follows, by the media, the backend's record, a failed connection
// or the silence watch: the line says he went offline then. A word of someone else, or a call
// that ends with a word of its own, is not explained by it.
TEST(CallReducer, AQuietEndExplainedByThePresenceThatCameJustBefore) {
    struct Case {
        const char* name;
        bool placed_here;
        std::function<void(q::AppState&)> word;
        std::function<void(q::AppState&)> end;
        std::optional<std::string> line;
    };
    const auto bob_gone = [](q::AppState& s) { bob_is(s, "offline"); };
    const auto media_ends = [](q::AppState& s) { event(s, ev::Ended{}); };
    const auto record_goes = [](q::AppState& s) { loaded(s, std::nullopt); };
    const auto connection_fails = [](q::AppState& s) { event(s, ev::Failed{ev::Failed::Kind::ConnectionLost}); };
    const auto nothing_comes = [](q::AppState& s) { event(s, ev::Failed{.kind = ev::Failed::Kind::Silent, .seconds = 10}); };
    const Case cases[] = {
        {"placed here, the media ends", true, bob_gone, media_ends, "Bob went offline"},
        {"answered here, the media ends", false, bob_gone, media_ends, "Bob went offline"},
        {"answered here, the backend's record goes", false, bob_gone, record_goes, "Bob went offline"},
        {"placed here, the connection fails", true, bob_gone, connection_fails, "Bob went offline"},
        {"answered here, nothing comes from him", false, bob_gone, nothing_comes, "Bob went offline"},
        {"no word before", true, [](q::AppState&) {}, media_ends, std::nullopt},
        {"no word before, the connection fails", true, [](q::AppState&) {}, connection_fails,
         "Call failed: Connection lost"},
        {"a word of someone else", true,
         [](q::AppState& s) {
             auto friends = s.friends.friends;
             friends.push_back(friends.front());
             friends.back().user_id = "u-carol";
             friends.back().presence = "offline";
             q::update::reduce(s, q::ResultMsg{msg::FriendsLoaded{std::move(friends)}});
         },
         media_ends, std::nullopt},
        {"an end with a word of its own", true, bob_gone, [](q::AppState& s) { event(s, ev::Ended{true}); },
         "Call declined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::AppState s = in_direct_chat();
        s.friends.friends.front().presence = "online";
        if (c.placed_here) {
            post(s, msg::StartCall{});
            event(s, ev::Placed{"call-9"});
        } else {
            auto ringing = ringing_from_bob();
            ringing.peer_user_id = "u-bob";
            loaded(s, ringing);
            post(s, msg::AcceptIncomingCall{});
        }
        event(s, ev::Connected{});
        c.word(s);
        ASSERT_TRUE(s.calls.active_call) << "a presence word alone ends no call whose media flows";
        EXPECT_FALSE(q::status::chat_text(s));
        c.end(s);
        EXPECT_FALSE(s.calls.active_call);
        EXPECT_FALSE(s.calls.my_call) << "no card stays for the call";
        EXPECT_EQ(q::status::call_band(s), "");
        EXPECT_EQ(q::status::chat_text(s), c.line);
    }
}

// A call whose media ran and ended just as the backend said Bob went: once the backend says he
// is back, the line says what happened, his connection dropped, and keeps saying it through this
// side's own reconnect. On this side's own cut from the server during the call, the call's end,
// however it comes, says that cut, never the other side's, and stays through the return.
TEST(CallReducer, ACallEndedByACutSaysWhoseConnectionDropped) {
    const auto link = [](q::AppState& s, bool open) { q::update::reduce(s, q::ConnectionMsg{msg::LinkChanged{open}}); };
    const auto answered = [](q::AppState& s) {
        auto ringing = ringing_from_bob();
        ringing.peer_user_id = "u-bob";
        loaded(s, ringing);
        post(s, msg::AcceptIncomingCall{});
        event(s, ev::Connected{});
    };
    {
        q::AppState s = in_direct_chat();
        answered(s);
        bob_is(s, "offline");
        event(s, ev::Ended{});
        EXPECT_FALSE(s.calls.my_call) << "no card stays for the call";
        EXPECT_EQ(q::status::chat_text(s), "Bob went offline");
        bob_is(s, "online");
        EXPECT_EQ(q::status::chat_text(s), "The call ended: Bob's connection dropped");
        link(s, false);
        link(s, true);
        EXPECT_EQ(q::status::chat_text(s), "The call ended: Bob's connection dropped");
    }
    const std::string own_cut = "Your connection dropped and the call ended";
    const auto silent = [](q::AppState& s) { event(s, ev::Failed{.kind = ev::Failed::Kind::Silent, .seconds = 10}); };
    const auto quiet = [](q::AppState& s) { event(s, ev::Ended{}); };
    enum class Cut { None, During, Over };  // no cut; the end comes during it; after the return
    const struct {
        const char* name;
        Cut cut;
        std::function<void(q::AppState&)> end;
        std::optional<std::string> line;
    } cases[] = {
        {"nothing arrives from the peer", Cut::During, silent, own_cut},
        {"the peer connection fails", Cut::During, [](q::AppState& s) { event(s, ev::Failed{.kind = ev::Failed::Kind::ConnectionLost}); }, own_cut},
        {"the media ends quietly", Cut::During, quiet, own_cut},
        {"the backend's record goes at the return", Cut::Over, [](q::AppState& s) { loaded(s, std::nullopt); }, own_cut},
        {"the media ends quietly after the return", Cut::Over, quiet, std::nullopt},
        {"no cut: the peer went silent", Cut::None, silent,
         "Call failed: Lost contact with the other side: nothing arrived for 10 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::AppState s = in_direct_chat();
        answered(s);
        if (c.cut != Cut::None) link(s, false);
        if (c.cut == Cut::Over) link(s, true);
        c.end(s);
        EXPECT_FALSE(s.calls.active_call);
        EXPECT_FALSE(s.calls.my_call) << "no card stays for the call";
        EXPECT_EQ(q::status::call_band(s), "");
        EXPECT_EQ(q::status::chat_text(s), c.line);
        if (c.cut == Cut::During) link(s, true);
        EXPECT_EQ(q::status::chat_text(s), c.line) << "the return keeps the line";
    }
}

// The user's hang-up goes to the session, which tells the peer over the call's own connection as
// it is let go. The peer's word of its hang-up ends the call here at once, whichever side placed
// it, with no line (a hang-up is no news) and no card left for a backend that cannot say so; the
// backend's word of the same end, after it or never, adds nothing: no second end, no missed call,
// no "went offline" for a peer who only hung up.
TEST(CallReducer, AHangUpGoesToTheSessionAndThePeersWordOfItEndsTheCallOnce) {
    {
        q::AppState s = in_direct_chat();
        post(s, msg::StartCall{});
        auto& slot = *s.calls.call_command_rx;
        q::runtime::Receiver<q::api::CallCommand> session(std::move(*slot.receiver));
        slot.receiver.reset();
        event(s, ev::Placed{"call-9"});
        event(s, ev::Connected{});
        post(s, msg::EndCall{});
        EXPECT_EQ(session.try_recv(), q::api::CallCommand(q::api::call_command::HangUp{}));
        EXPECT_FALSE(s.calls.call_key);
    }
    {
        // The card of a call answered here goes with the hang-up, not with the backend's word.
        q::AppState s = signed_in();
        loaded(s, ringing_from_bob());
        post(s, msg::AcceptIncomingCall{});
        event(s, ev::Connected{});
        const auto end = call_request(post(s, msg::EndCall{}));
        ASSERT_TRUE(end);
        EXPECT_EQ(text_arg(*end, "callId"), "call-7");
        EXPECT_FALSE(s.calls.my_call);
        EXPECT_FALSE(s.calls.call_key);
    }
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> call;
    };
    const Case cases[] = {
        {"placed here",
         [](q::AppState& s) {
             post(s, msg::StartCall{});
             event(s, ev::Placed{"call-9"});
             event(s, ev::Connected{});
         }},
        {"answered here",
         [](q::AppState& s) {
             auto ringing = ringing_from_bob();
             ringing.peer_user_id = "u-bob";
             loaded(s, ringing);
             post(s, msg::AcceptIncomingCall{});
             event(s, ev::Connected{});
             auto running = ringing;
             running.status = "active";
             loaded(s, running);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::testing::RingtoneDoor door;
        q::AppState s = in_direct_chat();
        s.friends.friends.front().presence = "online";
        c.call(s);
        const std::string key = *s.calls.call_key;
        ev::Ended hung_up;
        hung_up.peer_left = true;
        EXPECT_TRUE(event(s, hung_up).is_none());
        EXPECT_FALSE(s.calls.active_call);
        EXPECT_FALSE(s.calls.call_key);
        EXPECT_FALSE(s.calls.my_call) << "the card goes";
        EXPECT_FALSE(s.calls.placed_call);
        EXPECT_FALSE(q::status::call_line_text(s));
        EXPECT_FALSE(q::status::chat_text(s));
        // The session's own end, then the backend's word.
        EXPECT_TRUE(post(s, msg::CallMediaEvent{ev::Ended{}, key}).is_none());
        loaded(s, std::nullopt);
        bob_is(s, "offline");
        EXPECT_FALSE(q::status::chat_text(s));
        EXPECT_FALSE(q::status::call_line_text(s));
        EXPECT_FALSE(q::testing::last_toast(s).has_value());
        EXPECT_FALSE(door.rings());
    }
}

// "Call declined" and "No answer" belong to the call that ended: the next call, placed or
// ringing in, clears them, and so does opening another conversation; a line of something else
// stays.
TEST(CallReducer, AStaleFailureLineClearsAtTheNextCall) {
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> next;
        bool cleared;
    };
    const Case cases[] = {
        {"a new call placed", [](q::AppState& s) { post(s, msg::StartCall{}); }, true},
        {"a call ringing in", [](q::AppState& s) { loaded(s, ringing_from_bob()); }, true},
        {"the same call reported again", [](q::AppState& s) { loaded(s, std::nullopt); }, false},
        {"another conversation opened",
         [](q::AppState& s) {
             s.conversations.conversations.push_back({.conversation_id = "c-ac", .kind = "direct", .title = "cara",
                                                      .peer_user_id = "u-cara"});
             q::update::reduce(s, q::ConversationsMsg{msg::OpenConversation{"c-ac"}});
         },
         true},
    };
    for (const char* failure : {"Call declined", "No answer"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(failure) + ", " + c.name);
            q::AppState s = in_direct_chat();
            post(s, msg::StartCall{});
            event(s, ev::Placed{"call-9"});
            if (std::string_view(failure) == "No answer") event(s, ev::Failed{ev::Failed::Kind::NoAnswer});
            else event(s, ev::Ended{true});
            ASSERT_EQ(q::status::chat_text(s), failure);
            c.next(s);
            EXPECT_EQ(!s.conversations.chat_line.has_value(), c.cleared);
        }
    }
    // Another line set since is not the call's to clear.
    q::AppState s = in_direct_chat();
    post(s, msg::StartCall{});
    event(s, ev::Ended{true});
    s.conversations.chat_line = q::ChatLine{q::ChatCause::MessageTooLong};
    post(s, msg::StartCall{});
    EXPECT_EQ(q::status::chat_text(s), "Message is too long (max 4000 characters)");
}
