#include "rt/subscriptions/room_voice_events.hpp"

#include <utility>

#include "runtime/bounded_channel.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::subscriptions {

namespace {

// The session's events wait here: at most this many before the session waits for the loop.
constexpr std::size_t room_event_capacity = 16;

// Aborts the session whichever way the forwarding ends, its own cancellation included.
struct AbortRoomOnExit {
    runtime::TaskHandle session;
    ~AbortRoomOnExit() { session.abort(); }
};

}  // namespace

std::optional<media::RoomVoiceSession> room_voice_session(const AppState& state) {
    const auto& channel = state.voice.voice_channel_id;
    const auto& session = state.connection.session;
    if (!channel || !session || !state.connection.client) return std::nullopt;
    auto switches = state.calls.room_reads();
    media::RoomVoiceSession s{.session_token = session->token,
                              .own_user_id = session->user_id,
                              .channel_id = *channel,
                              .input_device = state.settings.input_device,
                              .output_device = state.settings.output_device,
                              .client = state.connection.client,
                              .input_host = state.audio,
                              // The device layer that records also plays; none without one.
                              .output_host = std::dynamic_pointer_cast<platform::AudioOutputHost>(state.audio),
                              .mic_muted = std::move(switches.mic_muted),
                              .deafened = std::move(switches.speaker_muted),
                              .noise_gate = state.settings.noise_gate,
                              .peer_gains = state.settings.voice_gains};
    return s;
}

runtime::Task<void> forward_room_voice_events(AppSender tx, media::RoomVoiceSession session, RoomVoiceRunner run) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    const std::string channel = session.channel_id;
    auto [events, inbox] = runtime::make_bounded_channel<api::VoiceRoomEvent>(room_event_capacity);
    AbortRoomOnExit guard{runtime::spawn(ex, run(std::move(session), std::move(events)))};
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) break;
        if (!tx.send(StateMsg(CallsMsg(msg::SubscriptionStreamEvent{std::move(*event), channel})))) co_return;
    }
    // Ended by itself while the room is still wanted: a new start would only fail or find the
    // room full again, and turn the line it left back to "Connecting voice…". Leaving or joining
    // again ends this wait with the key.
    auto parked = runtime::sleep_until(runtime::Clock::time_point::max());
    co_await std::move(parked);
}

}  // namespace quorvane::subscriptions
