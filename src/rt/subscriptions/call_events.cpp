#include "rt/subscriptions/call_events.hpp"

#include <utility>

#include "media/call/share_channel.hpp"
#include "media/screenshare/jpeg_codec.hpp"

#include "runtime/task.hpp"

namespace quorvane::subscriptions {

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
// first frame, without the bytes) and that it ended.
class SidePath {
public:
    explicit SidePath(std::shared_ptr<api::ShareFeed> feed) : feed_(std::move(feed)) {}

    //! The event to post, if any.
    std::optional<api::CallEvent> take(api::CallEvent event) {
        if (auto* frame = std::get_if<api::call_event::StreamFrame>(&event)) {
            auto image = media::decode_jpeg(frame->bytes);
            // A frame that does not decode is skipped; the stream goes on.
            if (!image) return std::nullopt;
            if (feed_) feed_->put_frame(std::make_shared<const api::ShareImage>(std::move(*image)), frame->window);
            if (streaming_) return std::nullopt;
            streaming_ = true;
            return api::call_event::StreamFrame{};
        }
        if (auto* stats = std::get_if<api::call_event::ShareStats>(&event)) {
            if (feed_) feed_->put_stats(stats->stats);
            return std::nullopt;
        }
        if (std::holds_alternative<api::call_event::StreamEnded>(event)) {
            streaming_ = false;
            if (feed_) feed_->clear_frame();
        }
        return event;
    }

private:
    std::shared_ptr<api::ShareFeed> feed_;
    bool streaming_ = false;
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
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) co_return;
        auto posted = side_path.take(std::move(*event));
        if (!posted) continue;
        if (!tx.send(StateMsg(CallsMsg(msg::CallMediaEvent{std::move(*posted), args.call_key})))) co_return;
    }
}

}  // namespace quorvane::subscriptions
