#include "media/call/share_control.hpp"

#include <utility>

#include "media/call/call_media_tasks.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {

namespace {

constexpr const char* not_ready = "Screen sharing isn't ready yet -- try again in a moment.";
constexpr const char* no_capture = "Screen sharing isn't available in this build.";

template <class... F>
struct Visit : F... {
    using F::operator()...;
};

void send_byte(const DataChannelWatch& channels, std::uint8_t byte) {
    if (auto channel = channels.get()) (void)channel->send({byte});  // a failed send is dropped
}

}  // namespace

std::optional<api::CallEvent> share_control_event(const webrtc::ChannelMessage& message) {
    if (message.bytes.size() != 1) return std::nullopt;
    switch (message.bytes[0]) {
        case share_ended_byte: return api::call_event::StreamEnded{};
        case stream_muted_byte(true): return api::call_event::PeerStreamAudio{true};
        case stream_muted_byte(false): return api::call_event::PeerStreamAudio{false};
        default: return std::nullopt;
    }
}

runtime::Task<void> attach_screen_share_receiver(std::shared_ptr<webrtc::DataChannel> channel, CallEventSender events) {
    for (;;) {
        auto next = channel->recv();
        std::optional<webrtc::ChannelMessage> message = co_await std::move(next);
        if (!message) co_return;
        if (auto event = share_control_event(*message)) {
            auto sent = events.send(std::move(*event));
            const bool delivered = co_await std::move(sent);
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
                                        std::optional<ShareState>& share, const ShareRunner& runner,
                                        const CallEventSender& events) {
    namespace cmd = api::call_command;
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    std::optional<std::string> notice;
    std::visit(Visit{
                   [&](cmd::StartShare& start) {
                       if (share) share->stop->store(true);
                       share.reset();
                       auto channel = channels.get();
                       if (!channel) {
                           notice = not_ready;
                           return;
                       }
                       if (!runner) {
                           notice = no_capture;
                           return;
                       }
                       ShareState next{std::make_shared<std::atomic<bool>>(false),
                                       std::make_shared<std::atomic<bool>>(start.system_audio)};
                       runtime::spawn(ex, runner(start.source, channel, events, next.stop, next.system_audio));
                       share = std::move(next);
                   },
                   [&](cmd::StopShare&) {
                       if (share) share->stop->store(true);
                       share.reset();
                       send_byte(channels, share_ended_byte);
                   },
                   [&](cmd::SetRemoteStreamMuted& m) { send_byte(channels, stream_muted_byte(m.muted)); },
                   [&](cmd::SetShareSystemAudio& s) {
                       if (share) share->system_audio->store(s.on);
                   },
               },
               command);
    if (notice) {
        auto posted = post_call_event(events, api::call_event::ShareStopped{std::move(*notice)});
        co_await std::move(posted);
    }
}

}  // namespace quorvane::media
