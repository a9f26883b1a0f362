#pragma once
// "call-subscription:{key}": runs the one-to-one call session for the state's call key and
// forwards each of its events, in order, as `CallMediaEvent`.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/call/call_session.hpp"
#include "state/app_state.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! What the call task is started with: the session's inputs but its command receiver, which
//! the task takes out of the state's slot when it starts.
struct CallTaskArgs {
    std::string call_key;
    std::string session_token;
    api::CallRole role;
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    client::ApiHandle client;
    platform::AudioHostHandle input_host;
    std::shared_ptr<platform::AudioOutputHost> output_host;
    api::SharedFlag mic_muted;
    api::SharedFlag deafened;
    api::NoiseGate noise_gate;
    std::shared_ptr<api::VoiceGains> peer_gains;
    std::shared_ptr<CallCommandSlot> command_slot;
    //! Where the peer's decoded frames and the share's statistics go; none: nowhere.
    std::shared_ptr<api::ShareFeed> share_feed{};
    media::CallTimings timings{};
};

//! The call task's inputs as the state holds them for its current call; none without a call
//! key or a signed-in session.
std::optional<CallTaskArgs> call_task_args(const AppState& state);

//! How often the peer's frames are decoded at most: the sharer captures 8 a second, and 10 leave
//! room for a burst after a slow moment on the link.
inline constexpr std::chrono::milliseconds share_decode_period{100};

//! The session runner; the shipped one is `media::run_call_session`. The task it returns must
//! own what it uses: the runner itself is gone before the session ends.
using CallSessionRunner = std::function<runtime::Task<void>(media::CallSession, media::CallEventSender)>;

//! Starts the session as a task of its own and posts its events until they end or the app
//! channel closes; then, or when this task is aborted, the session is aborted too. A shared
//! screen's frames and statistics are not posted: they come at frame rate, and go decoded into
//! the share feed instead, the newest frame only and at most once a `share_decode_period`; only
//! a stream's first frame is posted, without its bytes, to say the peer's stream began
//! (`StreamEnded` says it ended). A second
//! start for the same call finds the slot empty and gives the session a closed command channel.
runtime::Task<void> forward_call_events(AppSender tx, CallTaskArgs args,
                                        CallSessionRunner run = media::run_call_session);

}  // namespace quorvane::subscriptions
