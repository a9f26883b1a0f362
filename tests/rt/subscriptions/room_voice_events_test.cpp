// The voice room's subscription: the session's inputs taken from the state of the joined room,
// its events forwarded in order with the room's channel, and the session's end with the
// subscription's.
#include "rt/subscriptions/room_voice_events.hpp"
#include "rt/subscriptions/subscription_set.hpp"

#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"
#include "state/update/reduce.hpp"

#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include "frame_sentinel.hpp"

#include <chrono>
#include <future>
#include <thread>

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

using K = q::api::VoiceRoomEventKind;
using RoomEventList = std::vector<q::api::VoiceRoomEvent>;

// Ann, signed in, has joined the voice channel "c-voice" while the group "g1" is open.
q::AppState joined(q::runtime::Executor ex) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(ex, "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->user_id = "u-ann";
    s.connection.session->token = "tok-ann";
    s.connection.session->email_verified = true;
    s.settings.input_device = "Desk mic";
    s.conversations.selected_conversation_id = "g1";
    s.conversations.selected_conversation_kind = "group";
    // The room is joined through the reducer, as the running app would do it, while the selection
    // above stays on "g1". The two ids differ, so a session built from the open conversation
    // instead of the joined room would show up as the wrong channel_id.
    q::update::reduce(s, q::CallsMsg{msg::VoiceJoinLeaveDone{std::optional<std::string>("c-voice")}});
    return s;
}

// A session that reports `script` and ends.
q::runtime::Task<void> scripted_room(q::media::RoomVoiceSession, q::media::VoiceRoomEventSender events, RoomEventList script) {
    // Moving out of `script` is fine because the coroutine owns its copy; the test still compares
    // against its own list afterwards.
    for (auto& e : script) {
        auto sent = events.send(std::move(e));
        const bool open = co_await std::move(sent);
        // A send that yields false means nobody takes events any more, so the session stops early
        // instead of running through the rest of the script.
        if (!open) co_return;
    }
}

q::runtime::Task<void> runs_until_aborted(q::media::RoomVoiceSession, q::media::VoiceRoomEventSender events,
                                          std::shared_ptr<std::promise<void>> gone) {
    quorvane::testing::FrameSentinel sentinel{std::move(gone)};
    // One event goes out before the long sleep, so the test can tell that the session has really
    // started before it aborts anything.
    auto sent = events.send(q::api::VoiceRoomEvent::of(K::Connecting));
    co_await std::move(sent);
    auto forever = q::runtime::sleep_for(std::chrono::hours(1));
    co_await std::move(forever);
    sentinel.gone.reset();  // only an abort may end it
}

// `rx` is held by reference across every wait, so the channel must outlive this coroutine. If the
// channel closes early, the list comes back shorter than `n`, which callers notice by checking its
// size.
q::runtime::Task<std::vector<msg::SubscriptionStreamEvent>> receive_room_events(q::runtime::Receiver<q::StateMsg>& rx,
                                                                    std::size_t n) {
    std::vector<msg::SubscriptionStreamEvent> out;
    while (out.size() < n) {
        auto next = rx.recv();
        auto m = co_await std::move(next);
        if (!m) break;
        // Both std::get calls double as checks: a message of another kind throws here, and the
        // exception reaches the test through the future.
        out.push_back(std::get<msg::SubscriptionStreamEvent>(std::get<q::CallsMsg>(*m)));
    }
    co_return out;
}

struct RoomLoop {
    q::runtime::Runtime rt{2};
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> app = q::runtime::make_channel<q::StateMsg>();

    std::vector<msg::SubscriptionStreamEvent> take(std::size_t n) {
        // use_future carries the coroutine's result, or its exception, over to the test's own
        // thread, which is not one of those running the coroutine.
        auto f = q::runtime::asio::co_spawn(rt.executor(), receive_room_events(app.second, n), q::runtime::asio::use_future);
        // This is EXPECT and not ASSERT because the function returns a value, and ASSERT can only
        // be used in functions returning void.
        EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return f.get();
    }
};

}  // namespace

TEST(RoomVoiceSubscription, TheSessionReadsTheStatesOwnCellsForTheJoinedRoom) {
    RoomLoop loop;
    q::AppState s = joined(loop.rt.executor());
    const auto session = q::subscriptions::room_voice_session(s);
    // The lines below dereference the optional, so an empty one has to end the test here.
    ASSERT_TRUE(session);
    EXPECT_EQ(session->channel_id, "c-voice");
    EXPECT_EQ(session->session_token, "tok-ann");
    EXPECT_EQ(session->own_user_id, "u-ann");
    EXPECT_EQ(session->input_device, "Desk mic");
    // Both sides are shared pointers, so this compares identity: the session must use the very
    // client the state holds, not another one with the same address.
    EXPECT_EQ(session->client, s.connection.client);
    // The reducer keeps writing these while the session runs: the same cells, never copies.
    EXPECT_EQ(session->mic_muted, s.calls.mic_muted);
    EXPECT_EQ(session->deafened, s.calls.speaker_muted);
    EXPECT_EQ(session->noise_gate, s.settings.noise_gate);
    EXPECT_EQ(session->peer_gains, s.settings.voice_gains);

    // Leaving the room is enough to take the session away, although the session token and the
    // client are still there.
    q::update::reduce(s, q::CallsMsg{msg::LeaveVoice{}});
    EXPECT_FALSE(q::subscriptions::room_voice_session(s));
    // A fresh joined state is needed because `s` has already left its room. Here only the sign-in
    // is missing, so the empty result can have no other cause.
    q::AppState out = joined(loop.rt.executor());
    out.connection.session.reset();
    EXPECT_FALSE(q::subscriptions::room_voice_session(out));
}

TEST(RoomVoiceSubscription, ForwardsEveryEventInOrderWithItsRoomAndWaitsAfterTheSessionsEnd) {
    RoomLoop loop;
    q::AppState s = joined(loop.rt.executor());
    // More events than the channel holds, so the session waits for the forwarding in between.
    RoomEventList script{q::api::VoiceRoomEvent::of(K::Connecting), q::api::VoiceRoomEvent::status(q::api::VoiceRoomSaid::Joining)};
    // The index makes the statuses differ, so the comparison by position below can notice a swap.
    // In all there are 2 + 40 + 2 = 44 events: script[2] carries 0, script[41] carries 39, and
    // RoomFull and Ended sit at 42 and 43.
    for (std::size_t i = 0; i < 40; ++i) script.push_back(q::api::VoiceRoomEvent::status(q::api::VoiceRoomSaid::InVoice, i));
    script.push_back(q::api::VoiceRoomEvent::of(K::RoomFull));
    script.push_back(q::api::VoiceRoomEvent::of(K::Ended));
    // The lambda is no coroutine itself. It passes a copy of the script into scripted_room's own
    // frame, so the running session does not depend on the lambda's captures.
    auto runner = [script](q::media::RoomVoiceSession in, q::media::VoiceRoomEventSender events) {
        return scripted_room(std::move(in), std::move(events), script);
    };
    auto forwarding = q::runtime::spawn(
        loop.rt.executor(),
        q::subscriptions::forward_room_voice_events(loop.app.first, *q::subscriptions::room_voice_session(s), runner));
    const auto got = loop.take(script.size());
    // The loop below indexes `script` and `got` together, so the sizes must match first.
    ASSERT_EQ(got.size(), script.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].event, script[i]) << i;
        EXPECT_EQ(got[i].channel_id, "c-voice") << i;
    }
    // The session ended by itself while the room is still wanted: nothing more comes, and the
    // forwarding stays until its key goes rather than start a full room again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Two things are checked after the pause: the task is still alive, and the queue is empty. An
    // ended session that was started again would have sent its Connecting event by then.
    EXPECT_FALSE(forwarding.is_finished());
    EXPECT_FALSE(loop.app.second.try_recv().has_value());
    forwarding.abort();
    // The abort takes effect on the runtime's threads, not within the call, so the end is polled
    // for, up to 500 times 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !forwarding.is_finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(forwarding.is_finished());
}

TEST(RoomVoiceSubscription, AbortingTheSubscriptionAbortsTheSession) {
    RoomLoop loop;
    q::AppState s = joined(loop.rt.executor());
    auto gone = std::make_shared<std::promise<void>>();
    // The test keeps its own reference to the promise until the end. The future therefore cannot
    // become ready merely because the last owner dropped the promise unfulfilled.
    auto session_gone = gone->get_future();
    auto runner = [gone](q::media::RoomVoiceSession in, q::media::VoiceRoomEventSender events) {
        return runs_until_aborted(std::move(in), std::move(events), gone);
    };
    auto forwarding = q::runtime::spawn(
        loop.rt.executor(),
        q::subscriptions::forward_room_voice_events(loop.app.first, *q::subscriptions::room_voice_session(s), runner));
    // Receiving the Connecting event proves that the session is running. Without this wait the
    // abort could come before the session had started, and there would be no frame to see go.
    ASSERT_EQ(loop.take(1).size(), 1u);
    // Only the forwarding task is aborted; the test has no handle on the session, so its end must
    // follow from this one.
    forwarding.abort();
    EXPECT_EQ(session_gone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
