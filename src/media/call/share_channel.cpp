/*
 * Feeds one local screen share to the viewer: a capture thread queues frames, and a coroutine
 * takes them out, cuts them into chunks and sends them. The `stop` flag is shared with both
 * captures; the loop reads it after each wait, so a stop shows when the next frame arrives or the
 * queue ends. Frames that come while the link is behind are dropped, not delayed.
 */
#include "media/call/share_channel.hpp"

#include <algorithm>
#include <utility>

#include "media/call/call_media_tasks.hpp"
#include "media/call/share_stats.hpp"
#include "media/loopback_capture.hpp"
#include "media/screenshare/share_chunks.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {

namespace {

runtime::Task<void> notice(CallEventSender events, api::call_event::ShareStopped::Why why) {
    auto posted = post_call_event(std::move(events), api::call_event::ShareStopped{why});
    co_await std::move(posted);
}

}  // namespace

runtime::Task<void> run_screen_share_channel(api::ShareSource source, std::shared_ptr<webrtc::DataChannel> channel,
                                             CallEventSender events, SharedFlag stop, SharedFlag system_audio,
                                             ShareChannelOptions options) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    if (!channel->is_open()) {
        auto waiting = channel->wait_open(options.open_wait);
        const bool opened = co_await std::move(waiting);
        if (!opened) {
            // A stop during the wait is the user's own doing, so it ends the share without a
            // notice.
            if (stop->load()) co_return;
            auto told = notice(events, api::call_event::ShareStopped::Why::NeverOpened);
            co_await std::move(told);
            co_return;
        }
    }
    if (stop->load()) co_return;

    // The viewer's tile says what it shows; a peer that does not know the message passes it over.
    (void)channel->send(share_kind_message(source.kind));
    auto [frames_tx, frames] = runtime::make_channel<std::vector<std::uint8_t>>();
    // `source` is moved away here, so its kind had to be sent before. The loop keeps no sender of
    // its own, which lets `recv` come back empty once the capture has given up its end.
    spawn_screen_capture(std::move(source), std::move(frames_tx), stop, options.display, options.capture);
    if (system_audio->load() && options.audio) {
        DataChannelSend send = [channel](std::vector<std::uint8_t> packet) -> runtime::Task<void> {
            (void)channel->send(std::move(packet));  // a failed send is dropped
            co_return;
        };
        (void)pick_loopback_device(*options.audio, ex, std::move(send), stop, system_audio);
    }

    // The window opens before the first frame, so the wait for that frame lowers the first rates.
    ShareStatsWindow stats;
    std::uint32_t frame_number = 0;
    bool started = false;
    for (;;) {
        auto next = frames.recv();
        std::optional<std::vector<std::uint8_t>> frame = co_await std::move(next);
        // The user's stop ends the share at once: no frame follows the viewer's end marker.
        if (stop->load()) co_return;
        if (!frame) {
            (void)channel->send({share_ended_byte});
            auto told = notice(events, api::call_event::ShareStopped::Why::SourceGone);
            co_await std::move(told);
            co_return;
        }
        if (!started) {
            started = true;
            auto posted = post_call_event(events, api::call_event::ShareStarted{});
            co_await std::move(posted);
        }
        ++frame_number;  // a frame that is not sent still uses up its number
        // A frame smaller than one chunk counts as a whole chunk, so tiny frames do not shrink the
        // limit. A frame of 200,000 bytes, if larger than a chunk, is skipped once more than
        // 400,000 bytes wait.
        const std::size_t frame_bytes = std::max(frame->size(), chunk_data_bytes);
        if (channel->buffered_amount() > share_queue_frames * frame_bytes) continue;  // the link is behind
        if (channel->is_open()) {
            for (auto& chunk : frame_chunks(frame_number, *frame))
                if (!channel->send(std::move(chunk))) break;  // the rest of this frame is dropped
        }
        if (auto s = stats.record(static_cast<std::uint32_t>(frame->size()), system_audio->load())) {
            auto posted = post_call_event(events, api::call_event::ShareStats{*s});
            co_await std::move(posted);
        }
    }
}

ShareRunner screen_share_runner(ShareChannelOptions options) {
    // This lambda is no coroutine itself: it passes its arguments and a copy of `options` by value
    // into one, so a running share does not depend on the runner staying alive.
    return [options = std::move(options)](api::ShareSource source, std::shared_ptr<webrtc::DataChannel> channel,
                                           CallEventSender events, SharedFlag stop, SharedFlag system_audio) {
        return run_screen_share_channel(std::move(source), std::move(channel), std::move(events), std::move(stop),
                                        std::move(system_audio), options);
    };
}

}  // namespace quorvane::media
