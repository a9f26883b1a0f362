// The call subscription: the key the state wants for its call, the command receiver the session
// takes out of the state, the session's events forwarded in order, and the session's end with
// the subscription's.
#include "rt/subscriptions/call_events.hpp"
#include "rt/subscriptions/subscription_set.hpp"

#include "media/screenshare/jpeg_codec.hpp"

#include "net/client/client.hpp"
#include "state/update/reduce.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"

#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include "frame_sentinel.hpp"

#include <chrono>
#include <future>
#include <thread>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace ev = quorvane::api::call_event;

namespace {

using CallEventList = std::vector<q::api::CallEvent>;

q::AppState placing_a_call(q::runtime::Executor ex) {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(ex, "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->user_id = "u-ann";
    s.connection.session->token = "tok-ann";
    s.connection.session->email_verified = true;
    s.conversations.selected_conversation_id = "c-ab";
    s.conversations.selected_conversation_kind = "direct";
    s.conversations.selected_peer_user_id = "u-bob";
    q::update::reduce(s, q::CallsMsg{msg::StartCall{}});
    return s;
}

// A session that reports `script` and ends.
q::runtime::Task<void> scripted_call(q::media::CallSession, q::media::CallEventSender events, CallEventList script) {
    for (auto& e : script) {
        auto sent = events.send(std::move(e));
        const bool open = co_await std::move(sent);
        if (!open) co_return;
    }
}

// A session that reports each command it is given as a failure text, "closed" when they end.
q::runtime::Task<void> echo_commands(q::media::CallSession session, q::media::CallEventSender events) {
    for (;;) {
        auto next = session.commands.recv();
        auto command = co_await std::move(next);
        q::api::CallEvent report =
            q::api::call_event::Failed{.text = !command ? std::string("closed") : "command " + std::to_string(command->index())};
        auto sent = events.send(std::move(report));
        co_await std::move(sent);
        if (!command) co_return;
    }
}

q::runtime::Task<void> waits_forever(q::media::CallSession session, q::media::CallEventSender, std::shared_ptr<std::promise<void>> gone) {
    quorvane::testing::FrameSentinel sentinel{std::move(gone)};
    auto next = session.commands.recv();
    co_await std::move(next);
    sentinel.gone.reset();  // only an abort may end it
}

std::vector<std::uint8_t> grey_jpeg(std::uint32_t w, std::uint32_t h, std::uint8_t grey) {
    const std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3, grey);
    return *q::media::encode_jpeg(rgb, w, h);
}

struct Flood {
    std::atomic<int> frames{0};
    std::atomic<long> milliseconds{0};
};

// A peer's share that sends frames as fast as they are taken for a second, saying how far it
// got every hundred frames, then one last frame of its own colour, "done", and stays.
q::runtime::Task<void> flooding_call(q::media::CallSession session, q::media::CallEventSender events, std::vector<std::uint8_t> frame,
                                     std::vector<std::uint8_t> last, std::shared_ptr<Flood> flood) {
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        q::api::CallEvent next_frame = ev::StreamFrame{frame};
        auto sent = events.send(std::move(next_frame));
        const bool open = co_await std::move(sent);
        if (!open) co_return;
        if (++n % 100 != 0) continue;
        q::api::CallEvent said = ev::Failed{.text = std::to_string(n)};
        auto told = events.send(std::move(said));
        co_await std::move(told);
    }
    q::api::CallEvent newest = ev::StreamFrame{std::move(last)};
    auto sent = events.send(std::move(newest));
    co_await std::move(sent);
    flood->frames = n + 1;
    flood->milliseconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    q::api::CallEvent done = ev::Failed{.text = "done"};
    auto told = events.send(std::move(done));
    co_await std::move(told);
    auto next = session.commands.recv();
    co_await std::move(next);
}

q::runtime::Task<std::vector<msg::CallMediaEvent>> receive_call_events(q::runtime::Receiver<q::StateMsg>& rx, std::size_t n) {
    std::vector<msg::CallMediaEvent> out;
    while (out.size() < n) {
        auto next = rx.recv();
        auto m = co_await std::move(next);
        if (!m) break;
        out.push_back(std::get<msg::CallMediaEvent>(std::get<q::CallsMsg>(*m)));
    }
    co_return out;
}

struct CallLoop {
    q::runtime::Runtime rt{2};
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> app = q::runtime::make_channel<q::StateMsg>();

    std::vector<msg::CallMediaEvent> take(std::size_t n) {
        auto f = q::runtime::asio::co_spawn(rt.executor(), receive_call_events(app.second, n), q::runtime::asio::use_future);
        EXPECT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return f.get();
    }
};

std::vector<std::string> keys(const q::AppState& s, const q::AppSender& tx) {
    std::vector<std::string> out;
    for (auto& sub : q::app::subscriptions(s, tx)) out.push_back(sub.key);
    return out;
}

bool has_call_key(const q::AppState& s, const q::AppSender& tx) {
    for (const auto& k : keys(s, tx))
        if (k.starts_with("call-subscription:")) return true;
    return false;
}

}  // namespace

TEST(CallSubscription, WantedExactlyWhileTheStateHoldsACall) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    const auto k = keys(s, loop.app.first);
    EXPECT_EQ(k.back(), "call-subscription:" + *s.calls.call_key);
    EXPECT_EQ(keys(s, loop.app.first), k);  // the same call keeps its key

    q::update::reduce(s, q::CallsMsg{msg::EndCall{}});
    EXPECT_FALSE(has_call_key(s, loop.app.first));

    // The callee's key names the call it answered.
    s.calls.my_call = q::api::MyCall{"call-7", false, "ringing", "Bob", "offer"};
    q::update::reduce(s, q::CallsMsg{msg::AcceptIncomingCall{}});
    EXPECT_EQ(keys(s, loop.app.first).back(), "call-subscription:callee-call-7");
    const auto args = q::subscriptions::call_task_args(s);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->role, q::api::CallRole(q::api::call_role::Callee{"call-7", "offer"}));
    EXPECT_EQ(args->session_token, "tok-ann");
    EXPECT_EQ(args->mic_muted, s.calls.mic_muted);
    EXPECT_EQ(args->deafened, s.calls.speaker_muted);
    EXPECT_EQ(args->peer_gains, s.settings.voice_gains);

    s.connection.session.reset();
    EXPECT_FALSE(has_call_key(s, loop.app.first));
}

TEST(CallSubscription, ForwardsEveryEventInOrderWithItsKeyButTheShareFrames) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    // More events than the channel holds, so the session waits for the forwarding in between.
    // A shared screen's frames and statistics, at frame rate, never become messages.
    CallEventList script{ev::Placed{}, ev::Connecting{}};
    CallEventList session = script;
    for (int i = 0; i < 40; ++i) {
        script.push_back(ev::Failed{.text = std::to_string(i)});
        session.push_back(ev::Failed{.text = std::to_string(i)});
        session.push_back(ev::StreamFrame{{0xFF, 0xD8}});
        session.push_back(ev::ShareStats{});
    }
    for (CallEventList* e : {&script, &session}) {
        e->push_back(ev::Connected{});
        e->push_back(ev::Ended{});
    }
    auto args = *q::subscriptions::call_task_args(s);
    auto runner = [session](q::media::CallSession in, q::media::CallEventSender events) {
        return scripted_call(std::move(in), std::move(events), session);
    };
    auto forwarding =
        q::runtime::spawn(loop.rt.executor(), q::subscriptions::forward_call_events(loop.app.first, args, runner));
    const auto got = loop.take(script.size());
    ASSERT_EQ(got.size(), script.size());
    // The session's end ends the forwarding, and nothing came after the last event.
    for (int i = 0; i < 500 && !forwarding.is_finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(forwarding.is_finished());
    EXPECT_FALSE(loop.app.second.try_recv().has_value());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].event, script[i]) << i;
        EXPECT_EQ(got[i].call_key, *s.calls.call_key) << i;
    }
}

TEST(CallSubscription, TheSessionTakesTheCommandsTheReducerSent) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    // Sent before the session started: it waits in the channel.
    ASSERT_TRUE(s.calls.call_command_tx->send(q::api::call_command::StopShare{}));
    const auto args = *q::subscriptions::call_task_args(s);
    q::runtime::spawn(loop.rt.executor(), q::subscriptions::forward_call_events(loop.app.first, args, echo_commands));
    auto got = loop.take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, q::api::CallEvent(ev::Failed{.text = "command 1"}));

    // A second start for the same call finds the slot empty: its commands are closed at once.
    q::runtime::spawn(loop.rt.executor(), q::subscriptions::forward_call_events(loop.app.first, args, echo_commands));
    got = loop.take(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].event, q::api::CallEvent(ev::Failed{.text = "closed"}));

    // Hanging up tells the first session so, then drops the reducer's end: it sees its commands
    // end.
    q::update::reduce(s, q::CallsMsg{msg::EndCall{}});
    s.calls.call_command_tx.reset();
    got = loop.take(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].event, q::api::CallEvent(ev::Failed{.text = "command 4"}));
    EXPECT_EQ(got[1].event, q::api::CallEvent(ev::Failed{.text = "closed"}));
}

TEST(CallSubscription, AbortingTheSubscriptionAbortsTheSession) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    auto gone = std::make_shared<std::promise<void>>();
    auto ended = gone->get_future();
    auto runner = [gone](q::media::CallSession session, q::media::CallEventSender events) {
        return waits_forever(std::move(session), std::move(events), gone);
    };
    auto sub = q::runtime::spawn(loop.rt.executor(),
                                 q::subscriptions::forward_call_events(loop.app.first, *q::subscriptions::call_task_args(s), runner));
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    sub.abort();
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(CallSubscription, ThePeersFramesGoDecodedToTheShareFeedAndOnlyAStreamsStartIsPosted) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    auto feed = s.calls.share_feed;
    feed->put_stats(q::api::CallStats{true, 1, 1, 1});  // from an earlier call: cleared at the start
    auto jpeg = grey_jpeg;
    const q::api::CallStats stats{false, 7.5f, 900.0f, 4000};
    // The session's script, and what reaches the reducer of it.
    const CallEventList session{ev::Connected{},
                         ev::StreamFrame{jpeg(32, 16, 200)},
                         ev::StreamFrame{{1, 2, 3}},  // no JPEG: skipped, the stream goes on
                         ev::ShareStats{stats},
                         ev::StreamFrame{jpeg(48, 24, 60)},
                         ev::StreamEnded{},
                         ev::StreamFrame{jpeg(16, 16, 120)},
                         ev::Ended{}};
    const CallEventList posted{ev::Connected{}, ev::StreamFrame{}, ev::StreamEnded{}, ev::StreamFrame{}, ev::Ended{}};
    auto args = *q::subscriptions::call_task_args(s);
    ASSERT_EQ(args.share_feed, feed);
    auto runner = [session](q::media::CallSession in, q::media::CallEventSender events) {
        return scripted_call(std::move(in), std::move(events), session);
    };
    q::runtime::spawn(loop.rt.executor(), q::subscriptions::forward_call_events(loop.app.first, args, runner));
    const auto got = loop.take(posted.size());
    ASSERT_EQ(got.size(), posted.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].event, posted[i]) << i;
    // The last frame stands; the statistics went to the feed, never to the reducer.
    const auto frame = feed->frame();
    ASSERT_TRUE(frame.image);
    EXPECT_EQ(frame.image->width, 16u);
    EXPECT_EQ(frame.image->height, 16u);
    ASSERT_EQ(frame.image->rgb.size(), 16u * 16 * 3);
    EXPECT_NEAR(frame.image->rgb[0], 120, 3);
    EXPECT_EQ(feed->stats(), stats);
}

TEST(CallSubscription, AFloodOfFramesIsDecodedAtMostTenTimesASecondAndTheNewestStands) {
    CallLoop loop;
    q::AppState s = placing_a_call(loop.rt.executor());
    auto feed = s.calls.share_feed;
    auto flood = std::make_shared<Flood>();
    auto runner = [flood, frame = grey_jpeg(64, 32, 60), last = grey_jpeg(64, 32, 240)](q::media::CallSession in,
                                                                                         q::media::CallEventSender events) {
        return flooding_call(std::move(in), std::move(events), frame, last, flood);
    };
    q::runtime::spawn(loop.rt.executor(), q::subscriptions::forward_call_events(loop.app.first, *q::subscriptions::call_task_args(s), runner));
    // What else the session says comes through the flood, in order, and the stream's start once.
    std::vector<q::api::CallEvent> said;
    while (said.empty() || said.back() != q::api::CallEvent(ev::Failed{.text = "done"})) {
        const auto got = loop.take(1);
        ASSERT_EQ(got.size(), 1u);
        said.push_back(got[0].event);
    }
    ASSERT_GE(flood->frames.load(), 200) << "the flood was no flood";
    // Every hundredth frame of the flood is told; the count holds the newest frame after it too.
    ASSERT_EQ(said.size(), std::size_t(2 + (flood->frames.load() - 1) / 100));
    EXPECT_EQ(said[0], q::api::CallEvent(ev::StreamFrame{}));
    for (std::size_t i = 1; i + 1 < said.size(); ++i) EXPECT_EQ(said[i], q::api::CallEvent(ev::Failed{.text = std::to_string(100 * i)}));

    // The newest frame shows within a decode turn; the feed was written once per turn at most
    // (its serial counts the call's start too).
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100; ++i) {
            const auto f = feed->frame();
            if (f.image && f.image->rgb[0] > 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }()) << "the last frame was not shown";
    const auto decoded = feed->frame().serial - 1;
    const auto turns = static_cast<std::uint64_t>(flood->milliseconds.load() / q::subscriptions::share_decode_period.count());
    EXPECT_LE(decoded, turns + 2) << flood->frames.load() << " frames in " << flood->milliseconds.load() << " ms";
    EXPECT_GE(decoded, turns / 2) << "a turn free for the newest frame goes unused";
}
