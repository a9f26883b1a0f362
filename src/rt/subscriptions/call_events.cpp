#include "rt/subscriptions/call_events.hpp"

#include <utility>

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

// A shared screen's frames and statistics come at frame rate: they never become messages. They
// belong on the window's side path (the image shelf, a shared cell), which the screen share
// brings; until then nothing shows them.
bool on_side_path(const api::CallEvent& event) {
    return std::holds_alternative<api::call_event::StreamFrame>(event) ||
           std::holds_alternative<api::call_event::ShareStats>(event);
}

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
                      .command_slot = calls.call_command_rx};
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
                               .timings = args.timings};
    AbortOnExit guard{runtime::spawn(ex, run(std::move(session), std::move(events)))};
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) co_return;
        if (on_side_path(*event)) continue;
        if (!tx.send(StateMsg(CallsMsg(msg::CallMediaEvent{std::move(*event), args.call_key})))) co_return;
    }
}

}  // namespace quorvane::subscriptions
