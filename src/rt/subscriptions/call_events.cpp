#include "rt/subscriptions/call_events.hpp"

#include <utility>

#include <boost/asio/steady_timer.hpp>

#include "media/call/share_channel.hpp"
#include "media/screenshare/jpeg_codec.hpp"

#include "runtime/select.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

namespace {

// The session's events wait here: at most this many before the session waits for the loop.
constexpr std::size_t call_event_capacity = 16;

// Aborts the session whichever way the forwarding ends, its own cancellation included.
struct AbortOnExit {
    runtime::TaskHandle session;
    ~AbortOnExit() { session.abort(); }
};

// A shared screen's frames and statistics come at frame rate: they never become messages but go
// to the window's side path, the share feed. The reducer hears only that a stream began (its
// first frame, without the bytes) and that it ended. The tile shows one picture, so only the
// newest frame is decoded, and no more often than the sharer captures (plus a margin): a peer
// that sends faster only replaces the frame that waits.
class SidePath {
public:
    explicit SidePath(std::shared_ptr<api::ShareFeed> feed) : feed_(std::move(feed)) {}

    //! When the frame that waits may be decoded; none when none waits.
    std::optional<runtime::Clock::time_point> due() const {
        if (!waiting_) return std::nullopt;
        return next_decode_;
    }

    //! Decodes the waiting frame once its turn has come; the event to post, if any.
    std::optional<api::CallEvent> show_due(runtime::Clock::time_point now) {
        if (!waiting_ || now < next_decode_) return std::nullopt;
        auto frame = std::move(*waiting_);
        waiting_.reset();
        next_decode_ = now + share_decode_period;
        auto image = media::decode_jpeg(frame.bytes);
        // A frame that does not decode is skipped; the stream goes on.
        if (!image) return std::nullopt;
        if (feed_) feed_->put_frame(std::make_shared<const api::ShareImage>(std::move(*image)), frame.window);
        if (streaming_) return std::nullopt;
        streaming_ = true;
        return api::call_event::StreamFrame{};
    }

    //! The event to post, if any.
    std::optional<api::CallEvent> take(api::CallEvent event, runtime::Clock::time_point now) {
        if (auto* frame = std::get_if<api::call_event::StreamFrame>(&event)) {
            waiting_ = std::move(*frame);  // an older one still waiting is dropped unseen
            return show_due(now);
        }
        if (auto* stats = std::get_if<api::call_event::ShareStats>(&event)) {
            if (feed_) feed_->put_stats(stats->stats);
            return std::nullopt;
        }
        if (std::holds_alternative<api::call_event::StreamEnded>(event)) {
            waiting_.reset();
            next_decode_ = {};  // the next stream's first frame shows at once
            streaming_ = false;
            if (feed_) feed_->clear_frame();
        }
        return event;
    }

private:
    std::shared_ptr<api::ShareFeed> feed_;
    bool streaming_ = false;
    std::optional<api::call_event::StreamFrame> waiting_;
    runtime::Clock::time_point next_decode_{};
};

runtime::Receiver<api::CallCommand> take_commands(CallCommandSlot& slot) {
    std::lock_guard lock(slot.mutex);
    if (slot.receiver) {
        auto pending = std::move(*slot.receiver);
        slot.receiver.reset();
        return runtime::Receiver<api::CallCommand>(std::move(pending));
    }
    // Taken before (a restart of the same key): a channel that is closed from the start.
    auto [tx, rx] = runtime::make_channel<api::CallCommand>();
    return std::move(rx);
}

}  // namespace

std::optional<CallTaskArgs> call_task_args(const AppState& state) {
    const auto& calls = state.calls;
    const auto& session = state.connection.session;
    if (!calls.active_call || !calls.call_key || !session || !state.connection.client) return std::nullopt;
    CallTaskArgs args{.call_key = *calls.call_key,
                      .session_token = session->token,
                      .role = *calls.active_call,
                      .input_device = state.settings.input_device,
                      .output_device = state.settings.output_device,
                      .client = state.connection.client,
                      .input_host = state.audio,
                      // The device layer that records also plays; none without one.
                      .output_host = std::dynamic_pointer_cast<platform::AudioOutputHost>(state.audio),
                      .mic_muted = calls.mic_muted,
                      .deafened = calls.speaker_muted,
                      .noise_gate = state.settings.noise_gate,
                      .peer_gains = state.settings.voice_gains,
                      .command_slot = calls.call_command_rx,
                      .share_feed = calls.share_feed};
    return args;
}

runtime::Task<void> forward_call_events(AppSender tx, CallTaskArgs args, CallSessionRunner run) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    auto [events, inbox] = runtime::make_bounded_channel<api::CallEvent>(call_event_capacity);
    media::CallSession session{.session_token = std::move(args.session_token),
                               .role = std::move(args.role),
                               .input_device = std::move(args.input_device),
                               .output_device = std::move(args.output_device),
                               .client = std::move(args.client),
                               .input_host = std::move(args.input_host),
                               .output_host = std::move(args.output_host),
                               .mic_muted = std::move(args.mic_muted),
                               .deafened = std::move(args.deafened),
                               .noise_gate = std::move(args.noise_gate),
                               .peer_gains = std::move(args.peer_gains),
                               .commands = take_commands(*args.command_slot),
                               .timings = args.timings,
                               .share_runner = {}};
    session.share_runner = media::screen_share_runner({.audio = session.input_host});
    if (args.share_feed) args.share_feed->clear();  // nothing of an earlier call stays on show
    SidePath side_path(args.share_feed);
    AbortOnExit guard{runtime::spawn(ex, run(std::move(session), std::move(events)))};
    runtime::asio::steady_timer decode_turn(ex);
    auto post = [&](api::CallEvent event) {
        return tx.send(StateMsg(CallsMsg(msg::CallMediaEvent{std::move(event), args.call_key})));
    };
    for (;;) {
        std::optional<api::CallEvent> event;
        if (const auto due = side_path.due()) {
            // A frame waits for its turn: what comes meanwhile is taken, a newer frame in its place.
            decode_turn.expires_at(*due);
            auto either = runtime::on_strand(inbox.wait_ready() || decode_turn.async_wait(runtime::use_awaitable));
            co_await std::move(either);
            event = inbox.try_recv();
            if (!event && inbox.finished()) co_return;
        } else {
            auto next = inbox.recv();
            event = co_await std::move(next);
            if (!event) co_return;
        }
        const auto now = runtime::Clock::now();
        // The frame that waited came first, so it is told first.
        if (auto shown = side_path.show_due(now))
            if (!post(std::move(*shown))) co_return;
        if (!event) continue;
        auto posted = side_path.take(std::move(*event), now);
        if (posted && !post(std::move(*posted))) co_return;
    }
}

}  // namespace quorvane::subscriptions
