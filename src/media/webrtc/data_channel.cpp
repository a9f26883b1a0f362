// The data channels of a peer connection: webrtcbin's messages queued on each channel's inbox.
#include <algorithm>

#include "media/webrtc/peer_connection_impl.hpp"
#include "runtime/timer.hpp"
#include "util/log.hpp"

namespace quorvane::webrtc {

struct DataChannel::Impl {
    runtime::Executor executor;
    GstWebRTCDataChannel* channel = nullptr;
    std::mutex m;
    std::optional<runtime::Sender<ChannelMessage>> inbox;  // dropped when the channel closes
    std::optional<runtime::Receiver<ChannelMessage>> outbox_reader;
    std::atomic<bool> closed{false};
    std::vector<gulong> signals;
    std::size_t queued = 0;  // what the inbox holds, by `cost`
    bool dropping = false;   // said once until the inbox has room again

    static std::size_t cost(const ChannelMessage& message) { return message.bytes.size() + message_overhead_bytes; }

    void deliver(ChannelMessage message) {
        const std::size_t size = cost(message);
        const std::size_t limit =
            message.bytes.size() <= small_message_bytes ? inbox_limit_bytes + small_message_reserve : inbox_limit_bytes;
        bool first_drop = false;
        {
            std::lock_guard lock(m);
            if (!inbox) return;
            if (queued + size > limit) {
                first_drop = !dropping;
                dropping = true;
            } else {
                queued += size;
                inbox->send(std::move(message));
            }
        }
        if (first_drop) log::line("[webrtc] a data channel's inbox is full: the peer's messages are dropped");
    }
    void taken(const ChannelMessage& message) {
        std::lock_guard lock(m);
        queued -= std::min(queued, cost(message));
        if (queued < inbox_limit_bytes / 2) dropping = false;
    }
    void end() {
        closed = true;
        std::lock_guard lock(m);
        inbox.reset();
    }

    ~Impl() {
        for (gulong id : signals) g_signal_handler_disconnect(channel, id);
        gst().gst_object_unref(channel);
    }
};

namespace {

using WeakChannel = std::weak_ptr<DataChannel::Impl>;

void drop_weak_channel(gpointer d, GClosure*) { delete static_cast<WeakChannel*>(d); }

std::shared_ptr<DataChannel::Impl> wrap_channel(GstWebRTCDataChannel* channel, runtime::Executor executor) {
    auto impl = std::make_shared<DataChannel::Impl>();
    impl->executor = std::move(executor);
    impl->channel = GST_WEBRTC_DATA_CHANNEL(gst().gst_object_ref(channel));
    auto [tx, rx] = runtime::make_channel<ChannelMessage>();
    impl->inbox.emplace(std::move(tx));
    impl->outbox_reader.emplace(std::move(rx));
    // Each handler queues the message on the channel's own inbox; nothing else runs here.
    impl->signals.push_back(connect(
        channel, "on-message-data",
        +[](GstWebRTCDataChannel*, GBytes* bytes, gpointer d) {
            auto impl = static_cast<WeakChannel*>(d)->lock();
            if (!impl || !bytes) return;
            gsize size = 0;
            const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
            impl->deliver(ChannelMessage{std::vector<std::uint8_t>(data, data + size), true});
        },
        new WeakChannel(impl), drop_weak_channel));
    impl->signals.push_back(connect(
        channel, "on-message-string",
        +[](GstWebRTCDataChannel*, gchar* text, gpointer d) {
            auto impl = static_cast<WeakChannel*>(d)->lock();
            if (!impl || !text) return;
            const std::string_view s(text);
            impl->deliver(ChannelMessage{std::vector<std::uint8_t>(s.begin(), s.end()), false});
        },
        new WeakChannel(impl), drop_weak_channel));
    impl->signals.push_back(connect(
        channel, "on-close",
        +[](GstWebRTCDataChannel*, gpointer d) {
            if (auto impl = static_cast<WeakChannel*>(d)->lock()) impl->end();
        },
        new WeakChannel(impl), drop_weak_channel));
    return impl;
}

}  // namespace

std::shared_ptr<DataChannel> wrap_data_channel(GstWebRTCDataChannel* channel, runtime::Executor executor) {
    return std::make_shared<DataChannel>(wrap_channel(channel, std::move(executor)));
}

DataChannel::DataChannel(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
DataChannel::~DataChannel() = default;

std::string DataChannel::label() const {
    gchar* label = nullptr;
    g_object_get(impl_->channel, "label", &label, nullptr);
    std::string out = label ? label : "";
    g_free(label);
    return out;
}

bool DataChannel::is_open() const {
    GstWebRTCDataChannelState state{};
    g_object_get(impl_->channel, "ready-state", &state, nullptr);
    return state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN;
}

runtime::Task<bool> DataChannel::wait_open(std::chrono::milliseconds limit) {
    auto impl = impl_;
    const auto deadline = runtime::Clock::now() + limit;
    for (;;) {
        if (is_open()) co_return true;
        if (impl->closed || runtime::Clock::now() >= deadline) co_return false;
        co_await runtime::sleep_for(std::chrono::milliseconds(20));
    }
}

std::expected<void, std::string> DataChannel::send(std::vector<std::uint8_t> bytes) {
    // webrtcbin 1.22 crashes on a send before the channel's SCTP stream exists.
    if (!is_open()) return std::unexpected(std::string("the data channel is not open"));
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    const gboolean sent = gst().gst_webrtc_data_channel_send_data_full(impl_->channel, data, &error);
    g_bytes_unref(data);
    if (sent) return {};
    std::string text = error && error->message ? error->message : "the data channel refused the message";
    if (error) g_error_free(error);
    return std::unexpected(std::move(text));
}

std::uint64_t DataChannel::buffered_amount() const {
    guint64 amount = 0;
    g_object_get(impl_->channel, "buffered-amount", &amount, nullptr);
    return amount;
}

runtime::Task<std::optional<ChannelMessage>> DataChannel::recv() {
    auto impl = impl_;
    auto next = impl->outbox_reader->recv();
    auto message = co_await std::move(next);
    if (message) impl->taken(*message);
    co_return message;
}

std::expected<std::shared_ptr<DataChannel>, std::string> PeerConnection::create_data_channel(const std::string& label) {
    Impl& im = *impl_;
    if (im.is_closed()) return std::unexpected(std::string("the connection is closed"));
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(im.webrtc, "create-data-channel", label.c_str(), nullptr, &channel);
    if (!channel) return std::unexpected(std::string("webrtcbin refused the data channel"));
    auto wrapped = std::make_shared<DataChannel>(wrap_channel(channel, im.shared->executor));
    gst().gst_object_unref(channel);
    return wrapped;
}

}  // namespace quorvane::webrtc
