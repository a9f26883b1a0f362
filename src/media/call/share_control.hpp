#pragma once
// The control messages of the call's "screenshare" data channel: one byte each, 1 the share
// ended, 2 and 3 the peer muted or unmuted the audio of our share; and the session's handling of
// the reducer's share commands. The frames and system audio of a share are the share runner's.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "media/call/call_session.hpp"
#include "media/webrtc/peer_connection.hpp"

namespace quorvane::media {

inline constexpr std::uint8_t share_ended_byte = 1;

//! The byte that asks the peer to mute (2) or unmute (3) the audio of its stream: muted ^ 3.
constexpr std::uint8_t stream_muted_byte(bool muted) { return static_cast<std::uint8_t>(std::uint8_t(muted) ^ 3u); }

//! The event a control message of the peer means; none for any other message.
std::optional<api::CallEvent> share_control_event(const webrtc::ChannelMessage& message);

//! Reads the channel's messages until it closes, posting the events of the control messages.
runtime::Task<void> attach_screen_share_receiver(std::shared_ptr<webrtc::DataChannel> channel, CallEventSender events);

//! The latest data channel of the call: the caller's own, or the last one the peer opened.
struct DataChannelWatch {
    mutable std::mutex mutex;
    std::shared_ptr<webrtc::DataChannel> channel;
    void set(std::shared_ptr<webrtc::DataChannel> c);
    std::shared_ptr<webrtc::DataChannel> get() const;
};

//! The local share while it runs.
struct ShareState {
    SharedFlag stop;
    SharedFlag system_audio;
};

//! Applies one command. `share` is the running share, if any; its flags are written only here.
runtime::Task<void> handle_call_command(api::CallCommand command, const DataChannelWatch& channels,
                                        std::optional<ShareState>& share, const ShareRunner& runner,
                                        const CallEventSender& events);

}  // namespace quorvane::media
