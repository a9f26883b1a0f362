#pragma once
// The voice-channel session: one task on the network runtime, the body of the subscription
// "room-voice:{channel}". It opens the microphone and the speaker, keeps one voice link (a peer
// connection) to every other member of the channel, at most 11, and reports its progress as
// `VoiceRoomEvent`s. It runs until it is aborted, or until `stop` says so; it ends by itself only
// when it cannot start or finds the room full before it has any link.
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "net/client/api_handle.hpp"
#include "platform/audio_input.hpp"
#include "platform/audio_output.hpp"
#include "records/voice_controls.hpp"
#include "records/voice_room.hpp"
#include "runtime/asio.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/channel.hpp"

namespace quorvane::media {

//! The periods of a voice session. Tests shorten them; the defaults are the shipped values.
struct RoomVoiceTimings {
    //! How often the channel's members are asked of the backend.
    std::chrono::milliseconds membership_poll{2'000};
    //! How often each link's remote ICE candidates are asked of the backend.
    std::chrono::milliseconds ice_poll{400};
    //! Wait before the realtime socket is started again after its subscription closed.
    std::chrono::milliseconds resubscribe_delay{500};
    //! A link that was up and from whose member nothing at all arrives this long is dropped: the
    //! member vanished without a word.
    std::chrono::milliseconds silence_timeout{10'000};
};

using VoiceRoomEventSender = runtime::BoundedSender<api::VoiceRoomEvent>;

//! The inputs of one voice session, held for its whole run.
struct RoomVoiceSession {
    std::string session_token;
    std::string own_user_id;
    std::string channel_id;                    // the voice channel's conversation id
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
    std::shared_ptr<api::VoiceGains> peer_gains;  // SettingsState::voice_gains, by user id
    //! A value here, or every sender gone, ends the session in order (links closed, devices
    //! stopped, `Ended` reported). None: it runs until it is aborted.
    std::optional<runtime::Receiver<bool>> stop{};
    RoomVoiceTimings timings{};
};

//! Runs the voice session; every report goes to `events` (the subscription's channel of 16).
runtime::Task<void> run_room_voice(RoomVoiceSession session, VoiceRoomEventSender events);

}  // namespace quorvane::media
