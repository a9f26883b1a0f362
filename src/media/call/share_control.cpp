/*
 * Handles both directions of the share channel for the session. Commands start and stop the runner
 * through flags made anew for each share, while the receiver turns the peer's messages into
 * events. The two meet in `ShareAudio`, whose mutex guards the state behind the flag the running
 * share reads. `DataChannelWatch` hands out the current channel as a shared pointer, so a caller
 * keeps the one it fetched even if another replaces it.
 */
#include "media/call/share_control.hpp"

#include <utility>

#include "media/call/call_media_tasks.hpp"
#include "media/loopback_capture.hpp"
#include "runtime/task.hpp"
#include "runtime/timer.hpp"

namespace quorvane::media {

namespace {

// Joins the lambdas into one overload set; a command type that none of them accepts fails to
// compile in `std::visit`.
template <class... F>
struct Visit : F... {
    using F::operator()...;
};

void send_byte(const DataChannelWatch& channels, std::uint8_t byte) {
    if (auto channel = channels.get()) (void)channel->send({byte});  // a failed send is dropped
}

}  // namespace

SharedFlag ShareAudio::start(bool user_choice) {
    std::lock_guard lock(mutex_);
    user_choice_ = user_choice;
    // A new flag per share: a runner still winding down keeps the old one and does not see the new
    // share's switches.
    flag_ = std::make_shared<std::atomic<bool>>(false);
    apply();
    return flag_;
}

void ShareAudio::set_user_choice(bool on) {
    std::lock_guard lock(mutex_);
    if (!flag_) return;
    user_choice_ = on;
    apply();
}

void ShareAudio::set_peer_muted(bool muted) {
    std::lock_guard lock(mutex_);
    // Kept even when no share runs, so a share started later begins silent if the peer has muted
    // it.
    peer_muted_ = muted;
    apply();
}

void ShareAudio::end() {
    std::lock_guard lock(mutex_);
    flag_.reset();
}

// Callers hold `mutex_`. With the user's choice on, a peer mute stores false and the unmute stores
// true again; with the choice off, the flag stays false through both.
void ShareAudio::apply() {
    if (flag_) flag_->store(user_choice_ && !peer_muted_);
}

runtime::Task<void> attach_screen_share_receiver(std::shared_ptr<webrtc::DataChannel> channel, CallEventSender events,
                                                 std::shared_ptr<ShareAudio> audio, std::shared_ptr<SpeakerBuffer> speaker) {
    ShareReceiver receiver;
    for (;;) {
        auto next = channel->recv();
        std::optional<webrtc::ChannelMessage> message = co_await std::move(next);
        if (!message) co_return;
        if (!message->binary) continue;  // every message of the channel is binary
        if (speaker && !message->bytes.empty() && message->bytes[0] == system_audio_packet_tag) {
            // Tested per packet and only for audio, so the frames of a muted share keep coming and
            // an unmute works from the next packet on.
            if (audio->stream_muted()) continue;
            if (auto samples = read_system_audio_packet(message->bytes))
                speaker_append(*speaker, share_audio_peer, *samples, share_audio_depth);
            continue;
        }
        for (auto& event : receiver.take(message->bytes)) {
            // The switch is set before the event goes out, because the send may wait for room and
            // also moves the event away.
            if (const auto* peer = std::get_if<api::call_event::PeerStreamAudio>(&event)) audio->set_peer_muted(peer->muted);
            if (speaker && std::holds_alternative<api::call_event::StreamEnded>(event)) speaker_remove_peer(*speaker, share_audio_peer);
            auto sent = events.send(std::move(event));
            const bool delivered = co_await std::move(sent);
            // Nobody takes the events any more, so reading on would serve no one.
            if (!delivered) co_return;
        }
    }
}

void DataChannelWatch::set(std::shared_ptr<webrtc::DataChannel> c) {
    std::lock_guard lock(mutex);
    channel = std::move(c);
}

std::shared_ptr<webrtc::DataChannel> DataChannelWatch::get() const {
    std::lock_guard lock(mutex);
    return channel;
}

runtime::Task<void> handle_call_command(api::CallCommand command, const DataChannelWatch& channels,
                                        std::optional<ShareState>& share, ShareAudio& audio, const ShareRunner& runner,
                                        const CallEventSender& events) {
    namespace cmd = api::call_command;
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    using Why = api::call_event::ShareStopped::Why;
    // The lambdas below are no coroutines and cannot await, so they leave the reason here and it
    // is posted after the visit.
    std::optional<Why> notice;
    std::visit(Visit{
                   [&](cmd::StartShare& start) {
                       // The running share is stopped before the new one is checked, so a start
                       // that fails for want of a channel or runner still ends the old share.
                       if (share) share->stop->store(true);
                       share.reset();
                       audio.end();
                       auto channel = channels.get();
                       if (!channel) {
                           notice = Why::NotReady;
                           return;
                       }
                       if (!runner) {
                           notice = Why::NoCapture;
                           return;
                       }
                       ShareState next{std::make_shared<std::atomic<bool>>(false), audio.start(start.system_audio)};
                       runtime::spawn(ex, runner(start.source, channel, events, next.stop, next.system_audio));
                       // Holds the same two flags the runner was given; setting `stop` later is
                       // how the session reaches the spawned task.
                       share = std::move(next);
                   },
                   [&](cmd::StopShare&) {
                       if (share) share->stop->store(true);
                       share.reset();
                       audio.end();
                       // The share's own loop leaves without an end marker when stopped, so the
                       // viewer is told from here.
                       send_byte(channels, share_ended_byte);
                   },
                   [&](cmd::SetRemoteStreamMuted& m) {
                       audio.set_stream_muted(m.muted);
                       send_byte(channels, stream_muted_byte(m.muted));
                   },
                   [&](cmd::SetShareSystemAudio& s) { audio.set_user_choice(s.on); },
                   [&](cmd::HangUp&) {},  // the session's own, as it ends
               },
               command);
    if (notice) {
        auto posted = post_call_event(events, api::call_event::ShareStopped{*notice});
        co_await std::move(posted);
    }
}

runtime::Task<void> say_hung_up(std::shared_ptr<webrtc::PeerConnection> pc, std::shared_ptr<DataChannelWatch> channels) {
    // A call hung up as it connects may not have its channel yet, or not open: it comes within
    // moments.
    std::shared_ptr<webrtc::DataChannel> channel = channels->get();
    // Waits at most 50 * 20 ms, about a second, and fetches the channel again each time since it
    // may have been set or replaced meanwhile.
    for (int i = 0; i < 50 && !(channel && channel->is_open()); ++i) {
        co_await runtime::sleep_for(std::chrono::milliseconds(20));
        channel = channels->get();
    }
    // The connection stays a moment after the byte: closed at once, it would take the byte with
    // it, though the channel counts it handed on.
    if (channel && channel->send({hung_up_byte})) co_await runtime::sleep_for(std::chrono::seconds(1));
    pc->close();
}

}  // namespace quorvane::media
