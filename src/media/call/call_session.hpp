#pragma once
// The one-to-one call session: one task on the network runtime, started by the call subscription
// and cancelled with it. It builds the peer connection, opens the microphone and the speaker,
// signals the call through the backend and reports everything as `CallEvent`s. The reducer
// reaches it only through the command channel and the shared flags below.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/client/api_handle.hpp"
#include "platform/audio_input.hpp"
#include "platform/audio_output.hpp"
#include "records/call_media.hpp"
#include "records/voice_controls.hpp"
#include "runtime/asio.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/channel.hpp"

namespace quorvane::webrtc {
class DataChannel;
}

namespace quorvane::media {

//! The periods of a call. Tests shorten them; the defaults are the shipped values.
struct CallTimings {
    //! A call not connected this long after set-up fails with the ICE state and candidate counts.
    std::chrono::milliseconds connect_timeout{25'000};
    //! How often the peer's ICE candidates are asked of the backend.
    std::chrono::milliseconds ice_poll{800};
    //! How often the connection's statistics are read for the playback delay.
    std::chrono::milliseconds stats_period{3'000};
    //! Wait before the realtime socket is started again after its subscription closed.
    std::chrono::milliseconds resubscribe_delay{500};
    //! A connected call from whose peer nothing at all arrives this long (no audio, no RTCP, no
    //! data) is over: the peer vanished without a word.
    std::chrono::milliseconds silence_timeout{10'000};
};

using CallEventSender = runtime::BoundedSender<api::CallEvent>;
using api::SharedFlag;

//! Runs one local screen share on the call's data channel until `stop` is set; reads
//! `system_audio` while it runs. Screen capture is not part of the session: without a runner a
//! share cannot start.
using ShareRunner = std::function<runtime::Task<void>(api::ShareSource source, std::shared_ptr<webrtc::DataChannel> channel,
                                                      CallEventSender events, SharedFlag stop, SharedFlag system_audio)>;

//! The inputs of one call, held for its whole run.
struct CallSession {
    std::string session_token;
    api::CallRole role;
    std::optional<std::string> input_device;   // setting `input_device`
    std::optional<std::string> output_device;  // setting `output_device`
    client::ApiHandle client;
    //! The audio device layer; none counts as a machine without a microphone or speaker.
    platform::AudioHostHandle input_host;
    std::shared_ptr<platform::AudioOutputHost> output_host;
    //! Shared with the reducer and read live by the microphone and speaker threads.
    std::shared_ptr<std::atomic<bool>> mic_muted;
    std::shared_ptr<std::atomic<bool>> deafened;
    api::NoiseGate noise_gate;                    // SettingsState::noise_gate
    std::shared_ptr<api::VoiceGains> peer_gains;  // SettingsState::voice_gains
    //! The receiving end of this call's command channel.
    runtime::Receiver<api::CallCommand> commands;
    CallTimings timings{};
    ShareRunner share_runner{};
};

//! Runs the call until the peer ends or declines it, or a failure is posted; otherwise until it
//! is cancelled. Every report goes to `events` (the subscription's channel of 16).
runtime::Task<void> run_call_session(CallSession session, CallEventSender events);

}  // namespace quorvane::media
