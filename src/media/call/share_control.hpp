#pragma once
// The session's side of the call's "screenshare" data channel: the receiver of the peer's
// messages (frames, the end of its share, its mute of ours), the system-audio switch of the
// local share, and the handling of the reducer's share commands. The frames and system audio
// of a local share are the share runner's.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "media/audio/speaker_buffer.hpp"
#include "media/call/call_session.hpp"
#include "media/screenshare/share_chunks.hpp"
#include "media/webrtc/peer_connection.hpp"

namespace quorvane::media {


//! The system audio of a share. Ours: on while the user wants it and the peer has not muted
//! it. The peer's mute and unmute never override the user: an unmute gives back the user's
//! own choice, whatever it is.
class ShareAudio {
public:
    //! The flag of a new share, holding the user's choice unless the peer muted our audio.
    SharedFlag start(bool user_choice);
    //! The user switched system audio for the running share; nothing without one.
    void set_user_choice(bool on);
    //! The peer muted (true) or unmuted the audio of our share; it holds for the whole call.
    void set_peer_muted(bool muted);
    //! The share ended: its flag is released.
    void end();

    //! The user muted (true) or unmuted the sound of the peer's share here; while muted, what
    //! still comes of it is not played.
    void set_stream_muted(bool muted) { stream_muted_.store(muted); }
    bool stream_muted() const { return stream_muted_.load(); }

private:
    void apply();

    std::mutex mutex_;
    bool user_choice_ = false;
    bool peer_muted_ = false;
    SharedFlag flag_;
    std::atomic<bool> stream_muted_{false};
};

//! The speaker queue of the peer's shared system audio, beside its voice ("*"); it fills to a
//! quarter of a second before it plays, since the packets come in bursts between frame chunks.
inline constexpr std::string_view share_audio_peer = "share";
inline constexpr std::size_t share_audio_depth = 6000;

//! Reads the channel's messages until it closes, posting the events of the peer's frames, the
//! end of its share and its mute of ours, which also goes to `audio`. The system audio of the
//! peer's share plays on `speaker` (none: it is dropped).
runtime::Task<void> attach_screen_share_receiver(std::shared_ptr<webrtc::DataChannel> channel, CallEventSender events,
                                                 std::shared_ptr<ShareAudio> audio, std::shared_ptr<SpeakerBuffer> speaker = {});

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

//! Applies one command. `share` is the running share, if any; its stop flag is written only here.
runtime::Task<void> handle_call_command(api::CallCommand command, const DataChannelWatch& channels,
                                        std::optional<ShareState>& share, ShareAudio& audio, const ShareRunner& runner,
                                        const CallEventSender& events);

//! Tells the peer over the call's data channel that the user hung up, then closes `pc` once the
//! message has gone (or could not).
runtime::Task<void> say_hung_up(std::shared_ptr<webrtc::PeerConnection> pc, std::shared_ptr<DataChannelWatch> channels);

}  // namespace quorvane::media
