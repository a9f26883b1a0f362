#include "media/webrtc/peer_connection.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <utility>

#include "media/webrtc/sdp_text.hpp"
#include "runtime/timer.hpp"
#include "util/log.hpp"
#include "media/webrtc/gst_functions.hpp"

namespace quorvane::webrtc {

namespace asio = runtime::asio;

std::string_view ice_state_name(IceConnectionState state) {
    switch (state) {
        case IceConnectionState::New: return "new";
        case IceConnectionState::Checking: return "checking";
        case IceConnectionState::Connected: return "connected";
        case IceConnectionState::Completed: return "completed";
        case IceConnectionState::Disconnected: return "disconnected";
        case IceConnectionState::Failed: return "failed";
        case IceConnectionState::Closed: return "closed";
        case IceConnectionState::Unspecified: break;
    }
    return "Unspecified";
}

namespace {

IceConnectionState ice_state_of(GstWebRTCICEConnectionState s) {
    switch (s) {
        case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return IceConnectionState::New;
        case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return IceConnectionState::Checking;
        case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return IceConnectionState::Connected;
        case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return IceConnectionState::Completed;
        case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return IceConnectionState::Failed;
        case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return IceConnectionState::Disconnected;
        case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return IceConnectionState::Closed;
    }
    return IceConnectionState::Unspecified;
}

PeerConnectionState peer_state_of(GstWebRTCPeerConnectionState s) {
    switch (s) {
        case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return PeerConnectionState::New;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return PeerConnectionState::Connecting;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return PeerConnectionState::Connected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return PeerConnectionState::Disconnected;
        case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return PeerConnectionState::Failed;
        case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return PeerConnectionState::Closed;
    }
    return PeerConnectionState::Unspecified;
}

// A promise's answer, copied out of webrtcbin's thread. `replied` false: interrupted or expired.
struct PromiseReply {
    bool replied = false;
    std::shared_ptr<GstStructure> reply;  // null for a reply without a structure
};
using ReplySender = runtime::Sender<PromiseReply>;

GstPromise* promise_to(ReplySender tx) {
    auto* data = new ReplySender(std::move(tx));
    return gst().gst_promise_new_with_change_func(
        [](GstPromise* p, gpointer d) {
            PromiseReply r;
            r.replied = gst().gst_promise_wait(p) == GST_PROMISE_RESULT_REPLIED;
            if (const GstStructure* s = r.replied ? gst().gst_promise_get_reply(p) : nullptr)
                r.reply.reset(gst().gst_structure_copy(s), gst().gst_structure_free);
            static_cast<ReplySender*>(d)->send(std::move(r));
        },
        data, [](gpointer d) { delete static_cast<ReplySender*>(d); });
}

// The error a reply carries, if any.
std::optional<std::string> reply_error(const PromiseReply& r) {
    if (!r.replied) return std::string("no answer from the WebRTC stack");
    if (!r.reply || !gst().gst_structure_has_field(r.reply.get(), "error")) return std::nullopt;
    GError* error = nullptr;
    gst().gst_structure_get(r.reply.get(), "error", G_TYPE_ERROR, &error, nullptr);
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

std::string sdp_text(const GstSDPMessage* sdp) {
    gchar* text = gst().gst_sdp_message_as_text(sdp);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string type_text(GstWebRTCSDPType type) {
    return type == GST_WEBRTC_SDP_TYPE_OFFER ? "offer" : type == GST_WEBRTC_SDP_TYPE_ANSWER ? "answer"
                                                     : type == GST_WEBRTC_SDP_TYPE_PRANSWER ? "pranswer"
                                                                                          : "rollback";
}

// "turn:host:port" with a user and a credential → "turn://user:credential@host:port".
std::string turn_uri(const std::string& url, const std::string& user, const std::string& credential) {
    auto escape = [](const std::string& s) {
        gchar* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
        std::string out = e ? e : "";
        g_free(e);
        return out;
    };
    std::string scheme = url.starts_with("turns:") ? "turns" : "turn";
    std::string rest = url.substr(scheme.size() + 1);
    while (rest.starts_with("/")) rest.erase(0, 1);
    return scheme + "://" + escape(user) + ":" + escape(credential) + "@" + rest;
}

// "stun:host:port" → "stun://host:port".
std::string stun_uri(const std::string& url) {
    std::string rest = url.substr(url.find(':') + 1);
    while (rest.starts_with("/")) rest.erase(0, 1);
    return "stun://" + rest;
}

template <class F>
gulong connect(gpointer instance, const char* signal, F callback, gpointer data, GClosureNotify destroy) {
    return g_signal_connect_data(instance, signal, G_CALLBACK(callback), data, destroy, GConnectFlags(0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Data channels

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

// ---------------------------------------------------------------------------------------------
// The peer connection

namespace {

// What webrtcbin's threads may reach: the handlers, behind one lock, and the executor.
struct Shared {
    runtime::Executor executor;
    std::mutex m;
    bool closed = false;
    PeerConnection::CandidateHandler candidate;
    PeerConnection::IceStateHandler ice_state;
    PeerConnection::StateHandler state;
    PeerConnection::TrackHandler track;
    PeerConnection::DataChannelHandler data_channel;
    std::string local_sdp;  // the mids and user fragment of our candidates
    GstElement* pipeline = nullptr;
    // Whether the connection is up: until its transport is, webrtcbin holds what is pushed into
    // it, and so the thread that pushes, however long that takes.
    std::atomic<bool> connected{false};

    // Runs `f(*this)` on the executor unless the connection has closed by then.
    template <class F>
    static void post(const std::shared_ptr<Shared>& s, F f) {
        asio::post(s->executor, [weak = std::weak_ptr<Shared>(s), f = std::move(f)]() mutable {
            auto s = weak.lock();
            if (!s) return;
            {
                std::lock_guard lock(s->m);
                if (s->closed) return;
            }
            f(*s);
        });
    }
    template <class H>
    H handler(H Shared::*member) {
        std::lock_guard lock(m);
        return this->*member;
    }
};

using WeakShared = std::weak_ptr<Shared>;
void drop_weak_shared(gpointer d, GClosure*) { delete static_cast<WeakShared*>(d); }

struct TrackSink {
    runtime::Sender<std::vector<std::uint8_t>> packets;
    std::shared_ptr<RemoteTrack::Tap> tap;
};

GstFlowReturn on_sample(GstAppSink* sink, gpointer d) {
    GstSample* sample = gst().gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_OK;
    if (GstBuffer* buffer = gst().gst_sample_get_buffer(sample)) {
        GstMapInfo map;
        if (gst().gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            auto* track = static_cast<TrackSink*>(d);
            std::lock_guard lock(track->tap->mutex);
            if (track->tap->consumer) track->tap->consumer(std::span<const std::uint8_t>(map.data, map.size));
            else track->packets.send(std::vector<std::uint8_t>(map.data, map.data + map.size));
            gst().gst_buffer_unmap(buffer, &map);
        }
    }
    gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    return GST_FLOW_OK;
}

}  // namespace

struct PeerConnection::Impl {
    std::shared_ptr<Shared> shared;
    PeerConfig config;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    // The audio track's source: a pad of ours, linked to webrtcbin, pushed by `write_rtp`.
    GstPad* source = nullptr;
    std::mutex push;  // a pad takes one pushing thread at a time
    std::uint32_t ssrc = 0;
    std::atomic<int> send_payload_type{-1};  // negotiated; -1 until then or when refused
    std::vector<gulong> signals;
    std::shared_ptr<std::atomic<std::uint64_t>> arrivals;  // once counted

    // The elements outlive the pipeline until the connection itself goes: a task that still
    // holds the connection (a microphone sender, a statistics poll) may call it after close, and
    // then meets an element that has stopped, not freed memory.
    ~Impl() {
        stop();
        if (source) {
            gst().gst_pad_set_active(source, FALSE);
            if (GstPad* peer = gst().gst_pad_get_peer(source)) {
                gst().gst_pad_unlink(source, peer);
                gst().gst_object_unref(peer);
            }
            gst().gst_object_unref(source);
        }
        if (webrtc) gst().gst_object_unref(webrtc);
    }

    void stop() {
        {
            std::lock_guard lock(shared->m);
            if (shared->closed) return;
            shared->closed = true;
        }
        for (gulong id : signals) g_signal_handler_disconnect(webrtc, id);
        signals.clear();
        gst().gst_element_set_state(pipeline, GST_STATE_NULL);
        gst().gst_object_unref(pipeline);
    }

    bool is_closed() {
        std::lock_guard lock(shared->m);
        return shared->closed;
    }

    GstCaps* track_caps(bool with_ssrc) const {
        GstCaps* caps = gst().gst_caps_new_simple(
            "application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name", G_TYPE_STRING,
            config.codec.encoding_name.c_str(), "clock-rate", G_TYPE_INT, int(config.codec.clock_rate), "payload",
            G_TYPE_INT, int(config.codec.payload_type), nullptr);
        if (with_ssrc) gst().gst_caps_set_simple(caps, "ssrc", G_TYPE_UINT, guint(ssrc), nullptr);
        return caps;
    }

    void install_signals() {
        auto weak = [&] { return new WeakShared(shared); };
        signals.push_back(connect(
            webrtc, "on-ice-candidate",
            +[](GstElement*, guint mline, gchar* text, gpointer d) {
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s || !text) return;
                Shared::post(s, [mline, text = std::string(text)](Shared& s) {
                    IceCandidateInit c;
                    c.candidate = text.starts_with("a=") ? text.substr(2) : text;
                    c.sdp_mline_index = static_cast<std::uint16_t>(mline);
                    std::string local;
                    {
                        std::lock_guard lock(s.m);
                        local = s.local_sdp;
                    }
                    const auto mids = media_ids(local);
                    if (mline < mids.size() && !mids[mline].empty()) c.sdp_mid = mids[mline];
                    if (auto ufrag = ice_ufrag(local); !ufrag.empty()) c.username_fragment = std::move(ufrag);
                    if (auto h = s.handler(&Shared::candidate)) h(std::move(c));
                });
            },
            weak(), drop_weak_shared));
        signals.push_back(connect(
            webrtc, "notify::ice-gathering-state",
            +[](GstElement* e, GParamSpec*, gpointer d) {
                GstWebRTCICEGatheringState state{};
                g_object_get(e, "ice-gathering-state", &state, nullptr);
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s || state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
                Shared::post(s, [](Shared& s) {
                    if (auto h = s.handler(&Shared::candidate)) h(std::nullopt);
                });
            },
            weak(), drop_weak_shared));
        signals.push_back(connect(
            webrtc, "notify::ice-connection-state",
            +[](GstElement* e, GParamSpec*, gpointer d) {
                GstWebRTCICEConnectionState state{};
                g_object_get(e, "ice-connection-state", &state, nullptr);
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s) return;
                Shared::post(s, [state = ice_state_of(state)](Shared& s) {
                    if (auto h = s.handler(&Shared::ice_state)) h(state);
                });
            },
            weak(), drop_weak_shared));
        signals.push_back(connect(
            webrtc, "notify::connection-state",
            +[](GstElement* e, GParamSpec*, gpointer d) {
                GstWebRTCPeerConnectionState state{};
                g_object_get(e, "connection-state", &state, nullptr);
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s) return;
                s->connected = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
                Shared::post(s, [state = peer_state_of(state)](Shared& s) {
                    if (auto h = s.handler(&Shared::state)) h(state);
                });
            },
            weak(), drop_weak_shared));
        signals.push_back(connect(
            webrtc, "on-data-channel",
            +[](GstElement*, GstWebRTCDataChannel* channel, gpointer d) {
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s || !channel) return;
                // Wrapped here, before the first message can arrive; handed over on the executor.
                auto wrapped = std::make_shared<DataChannel>(wrap_channel(channel, s->executor));
                Shared::post(s, [wrapped](Shared& s) {
                    if (auto h = s.handler(&Shared::data_channel)) h(wrapped);
                });
            },
            weak(), drop_weak_shared));
        // A received stream: its pad is linked to an appsink at once (an unlinked pad stops the
        // stream); the packets go to the track's queue.
        signals.push_back(connect(
            webrtc, "pad-added",
            +[](GstElement*, GstPad* pad, gpointer d) {
                auto s = static_cast<WeakShared*>(d)->lock();
                if (!s || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
                GstElement* sink = gst().gst_element_factory_make("appsink", nullptr);
                if (!sink) return;
                g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 0u, nullptr);
                auto [tx, rx] = runtime::make_channel<std::vector<std::uint8_t>>();
                auto tap = std::make_shared<RemoteTrack::Tap>();
                GstAppSinkCallbacks callbacks{};
                callbacks.new_sample = on_sample;
                gst().gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new TrackSink{std::move(tx), tap},
                                           [](gpointer p) { delete static_cast<TrackSink*>(p); });
                gst().gst_bin_add(GST_BIN(s->pipeline), sink);
                gst().gst_element_sync_state_with_parent(sink);
                GstPad* sinkpad = gst().gst_element_get_static_pad(sink, "sink");
                if (gst().gst_pad_link(pad, sinkpad) != GST_PAD_LINK_OK) log::line("[webrtc] could not link a received stream");
                gst().gst_object_unref(sinkpad);
                auto track = std::make_shared<RemoteTrack>(std::move(rx), std::move(tap));
                Shared::post(s, [track](Shared& s) {
                    if (auto h = s.handler(&Shared::track)) h(track);
                });
            },
            weak(), drop_weak_shared));
    }

    // Emits a promise action and waits for its reply on the executor.
    runtime::Task<PromiseReply> ask(const char* action, GstWebRTCSessionDescription* description) {
        auto [tx, rx] = runtime::make_channel<PromiseReply>();
        GstPromise* promise = promise_to(std::move(tx));
        if (description) g_signal_emit_by_name(webrtc, action, description, promise);
        else g_signal_emit_by_name(webrtc, action, nullptr, promise);
        gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(promise));
        auto next = rx.recv();
        auto reply = co_await std::move(next);
        co_return reply ? std::move(*reply) : PromiseReply{};
    }
};

std::expected<std::shared_ptr<PeerConnection>, std::string> PeerConnection::create(runtime::Executor executor,
                                                                                   PeerConfig config) {
    if (const auto& loaded = load_gst(); !loaded) return std::unexpected(loaded.error());
    auto impl = std::make_unique<Impl>();
    impl->shared = std::make_shared<Shared>();
    impl->shared->executor = std::move(executor);
    impl->config = std::move(config);
    impl->pipeline = gst().gst_pipeline_new(nullptr);
    impl->webrtc = gst().gst_element_factory_make("webrtcbin", nullptr);
    if (!impl->pipeline || !impl->webrtc) {
        if (impl->webrtc) gst().gst_object_unref(impl->webrtc);
        if (impl->pipeline) gst().gst_object_unref(impl->pipeline);
        impl->webrtc = impl->pipeline = nullptr;
        impl->shared->closed = true;
        return std::unexpected(std::string("the webrtcbin element is not installed"));
    }
    gst().gst_object_ref_sink(impl->pipeline);
    impl->shared->pipeline = impl->pipeline;
    gst().gst_bin_add(GST_BIN(impl->pipeline), impl->webrtc);
    gst().gst_object_ref(impl->webrtc);
    g_object_set(impl->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency",
                 guint(impl->config.latency.count()), nullptr);

    // webrtcbin takes one STUN server: the first of the list.
    bool stun_set = false;
    for (const IceServer& server : impl->config.ice_servers) {
        for (const std::string& url : server.urls) {
            if (url.starts_with("stun:") && !stun_set) {
                g_object_set(impl->webrtc, "stun-server", stun_uri(url).c_str(), nullptr);
                stun_set = true;
            } else if (url.starts_with("turn:") || url.starts_with("turns:")) {
                gboolean added = FALSE;
                const std::string uri = turn_uri(url, server.username, server.credential);
                g_signal_emit_by_name(impl->webrtc, "add-turn-server", uri.c_str(), &added);
            }
        }
    }

    // Errors of the elements are written down; no other bus message is kept. A handler that
    // drops a message owns it: one left unreffed keeps its source, and so the whole pipeline
    // with its ICE thread, alive after the call.
    GstBus* bus = gst().gst_pipeline_get_bus(GST_PIPELINE(impl->pipeline));
    gst().gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer) {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst().gst_message_parse_error(message, &error, nullptr);
                log::line(std::string("[webrtc] ") + (error && error->message ? error->message : "pipeline error"));
                if (error) g_error_free(error);
            }
            gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
            return GST_BUS_DROP;
        },
        nullptr, nullptr);
    gst().gst_object_unref(bus);

    std::random_device random;
    impl->ssrc = random() | 1u;
    impl->install_signals();
    if (gst().gst_element_set_state(impl->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        impl->stop();
        return std::unexpected(std::string("the WebRTC pipeline did not start"));
    }
    return std::make_shared<PeerConnection>(std::move(impl));
}

PeerConnection::PeerConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PeerConnection::~PeerConnection() = default;

namespace {

// The track's pad answers the latency query as a live source does (an appsrc with "is-live"):
// what it sends is made as it goes, with no delay of its own.
gboolean answer_source_query(GstPad* pad, GstObject* parent, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
        gst().gst_query_set_latency(query, TRUE, 0, GST_CLOCK_TIME_NONE);
        return TRUE;
    }
    return gst().gst_pad_query_default(pad, parent, query);
}

}  // namespace

std::expected<void, std::string> PeerConnection::add_audio_track() {
    Impl& im = *impl_;
    if (im.is_closed()) return std::unexpected(std::string("the connection is closed"));
    if (im.source) return std::unexpected(std::string("the connection has an audio track already"));
    // A pad of our own rather than an appsrc: a packet goes into webrtcbin on the thread that
    // writes it (the microphone's), where an appsrc hands each one to a streaming thread of its
    // own, which then wakes once a packet.
    GstPad* source = gst().gst_pad_new("voice", GST_PAD_SRC);
    if (!source) return std::unexpected(std::string("no pad for the audio track"));
    gst().gst_object_ref_sink(source);
    gst().gst_pad_set_query_function_full(source, answer_source_query, nullptr, nullptr);
    gst().gst_pad_set_active(source, TRUE);
    GstCaps* caps = im.track_caps(true);
    GstPadTemplate* templ = gst().gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(im.webrtc), "sink_%u");
    GstPad* sinkpad = gst().gst_element_request_pad(im.webrtc, templ, nullptr, caps);
    const bool linked = sinkpad && gst().gst_pad_link(source, sinkpad) == GST_PAD_LINK_OK;
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    if (sinkpad) g_object_get(sinkpad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps* preferences = im.track_caps(false);
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, "codec-preferences",
                     preferences, nullptr);
        gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(preferences));
        gst().gst_object_unref(transceiver);
    }
    if (!linked || !transceiver) {
        if (linked) gst().gst_pad_unlink(source, sinkpad);
        if (sinkpad) {
            gst().gst_element_release_request_pad(im.webrtc, sinkpad);
            gst().gst_object_unref(sinkpad);
        }
        gst().gst_pad_set_active(source, FALSE);
        gst().gst_object_unref(source);
        gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps));
        return std::unexpected(std::string("webrtcbin refused the audio track"));
    }
    gst().gst_object_unref(sinkpad);
    // What a stream starts with, held by the pad until the first packet takes it along.
    gst().gst_pad_push_event(source, gst().gst_event_new_stream_start("voice"));
    gst().gst_pad_push_event(source, gst().gst_event_new_caps(caps));
    gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(caps));
    GstSegment segment;
    gst().gst_segment_init(&segment, GST_FORMAT_TIME);
    gst().gst_pad_push_event(source, gst().gst_event_new_segment(&segment));
    im.source = source;
    return {};
}

bool PeerConnection::write_rtp(std::vector<std::uint8_t> packet) {
    Impl& im = *impl_;
    const int pt = im.send_payload_type.load();
    if (!im.source || pt < 0 || packet.size() < 12 || !im.shared->connected || im.is_closed()) return false;
    packet[1] = static_cast<std::uint8_t>((packet[1] & 0x80) | pt);
    for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<std::uint8_t>(im.ssrc >> (24 - 8 * i));
    GstBuffer* buffer = gst().gst_buffer_new_memdup(packet.data(), packet.size());
    // Stamped with the pipeline's running time now, as a live source stamps what it captures.
    // webrtcbin is held until the connection goes; the pipeline only until it closes.
    if (GstClock* clock = gst().gst_element_get_clock(im.webrtc)) {
        const GstClockTime now = gst().gst_clock_get_time(clock);
        const GstClockTime base = gst().gst_element_get_base_time(im.webrtc);
        GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = now > base ? now - base : 0;
        gst().gst_object_unref(clock);
    }
    std::lock_guard lock(im.push);
    return gst().gst_pad_push(im.source, buffer) == GST_FLOW_OK;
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

namespace {

runtime::Task<std::expected<SessionDescription, std::string>> make_description(PeerConnection::Impl& im,
                                                                                const char* action, const char* field) {
    if (im.is_closed()) co_return std::unexpected(std::string("the connection is closed"));
    auto asked = im.ask(action, nullptr);
    PromiseReply reply = co_await std::move(asked);
    if (auto error = reply_error(reply)) co_return std::unexpected(std::move(*error));
    GstWebRTCSessionDescription* description = nullptr;
    if (reply.reply) gst().gst_structure_get(reply.reply.get(), field, gst().gst_webrtc_session_description_get_type(), &description, nullptr);
    if (!description) co_return std::unexpected(std::string("the WebRTC stack gave no ") + field);
    SessionDescription out{type_text(description->type), sdp_text(description->sdp)};
    gst().gst_webrtc_session_description_free(description);
    co_return out;
}

std::expected<GstWebRTCSessionDescription*, std::string> to_gst(const SessionDescription& d) {
    GstWebRTCSDPType type;
    if (d.type == "offer") type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (d.type == "answer") type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (d.type == "pranswer") type = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else return std::unexpected("unknown description type \"" + d.type + "\"");
    // GStreamer's reader takes any text; a description starts with its version and holds media.
    GstSDPMessage* sdp = nullptr;
    if (!d.sdp.starts_with("v=0") || gst().gst_sdp_message_new_from_text(d.sdp.c_str(), &sdp) != GST_SDP_OK || !sdp)
        return std::unexpected(std::string("the session description does not parse"));
    if (gst().gst_sdp_message_medias_len(sdp) == 0) {
        gst().gst_sdp_message_free(sdp);
        return std::unexpected(std::string("the session description holds no media"));
    }
    return gst().gst_webrtc_session_description_new(type, sdp);
}

runtime::Task<std::expected<void, std::string>> apply_description(PeerConnection::Impl& im, const char* action,
                                                                   const SessionDescription& d) {
    if (im.is_closed()) co_return std::unexpected(std::string("the connection is closed"));
    auto description = to_gst(d);
    if (!description) co_return std::unexpected(std::move(description.error()));
    // Freed with the frame: a task dropped while webrtcbin answers (a step's time limit) is
    // destroyed where it waits and never resumes.
    const std::shared_ptr<GstWebRTCSessionDescription> sent(*description, gst().gst_webrtc_session_description_free);
    auto asked = im.ask(action, sent.get());
    PromiseReply reply = co_await std::move(asked);
    if (auto error = reply_error(reply)) co_return std::unexpected(std::move(*error));
    co_return std::expected<void, std::string>{};
}

}  // namespace

runtime::Task<std::expected<SessionDescription, std::string>> PeerConnection::create_offer() {
    return make_description(*impl_, "create-offer", "offer");
}

runtime::Task<std::expected<SessionDescription, std::string>> PeerConnection::create_answer() {
    return make_description(*impl_, "create-answer", "answer");
}

runtime::Task<std::expected<void, std::string>> PeerConnection::set_local_description(SessionDescription description) {
    Impl& im = *impl_;
    auto applied = apply_description(im, "set-local-description", description);
    auto result = co_await std::move(applied);
    if (result) {
        std::lock_guard lock(im.shared->m);
        im.shared->local_sdp = description.sdp;
    }
    co_return result;
}

runtime::Task<std::expected<void, std::string>> PeerConnection::set_remote_description(SessionDescription description) {
    Impl& im = *impl_;
    description.sdp = unify_bundle_credentials(description.sdp);
    auto applied = apply_description(im, "set-remote-description", description);
    auto result = co_await std::move(applied);
    // The remote side decides which payload type our codec travels under, or refuses it.
    if (result) {
        const auto pt = audio_payload_type(description.sdp, im.config.codec.encoding_name);
        im.send_payload_type = pt ? int(*pt) : -1;
    }
    co_return result;
}

std::optional<SessionDescription> PeerConnection::local_description() const {
    Impl& im = *impl_;
    if (im.is_closed()) return std::nullopt;
    GstWebRTCSessionDescription* description = nullptr;
    g_object_get(im.webrtc, "local-description", &description, nullptr);
    if (!description) return std::nullopt;
    SessionDescription out{type_text(description->type), sdp_text(description->sdp)};
    gst().gst_webrtc_session_description_free(description);
    return out;
}

std::expected<void, std::string> PeerConnection::add_ice_candidate(const IceCandidateInit& candidate) {
    Impl& im = *impl_;
    if (im.is_closed()) return std::unexpected(std::string("the connection is closed"));
    std::string text = candidate.candidate;
    if (text.starts_with("a=")) text.erase(0, 2);
    if (text.empty()) return {};
    if (!text.starts_with("candidate:")) return std::unexpected(std::string("not an ICE candidate"));
    GstWebRTCSessionDescription* remote = nullptr;
    g_object_get(im.webrtc, "remote-description", &remote, nullptr);
    if (!remote) return std::unexpected(std::string("no remote description yet"));
    guint mline = candidate.sdp_mline_index.value_or(0);
    if (!candidate.sdp_mline_index && candidate.sdp_mid) {
        const auto mids = media_ids(sdp_text(remote->sdp));
        for (std::size_t i = 0; i < mids.size(); ++i)
            if (mids[i] == *candidate.sdp_mid) mline = guint(i);
    }
    const guint lines = gst().gst_sdp_message_medias_len(remote->sdp);
    gst().gst_webrtc_session_description_free(remote);
    if (mline >= lines) return std::unexpected(std::string("the candidate names no m-line of the remote description"));
    g_signal_emit_by_name(im.webrtc, "add-ice-candidate", mline, text.c_str());
    return {};
}

runtime::Task<std::optional<RemoteInboundStats>> PeerConnection::remote_inbound_stats() {
    Impl& im = *impl_;
    if (im.is_closed()) co_return std::nullopt;
    auto asked = im.ask("get-stats", nullptr);
    PromiseReply reply = co_await std::move(asked);
    if (!reply.reply) co_return std::nullopt;
    struct Found {
        std::optional<RemoteInboundStats> stats;
    } found;
    gst().gst_structure_foreach(
        reply.reply.get(),
        [](GQuark, const GValue* value, gpointer d) -> gboolean {
            auto& found = *static_cast<Found*>(d);
            if (found.stats || !G_VALUE_HOLDS(value, gst().gst_structure_get_type())) return TRUE;
            const GstStructure* s = gst().gst_value_get_structure(value);
            GstWebRTCStatsType type{};
            if (!gst().gst_structure_get(s, "type", gst().gst_webrtc_stats_type_get_type(), &type, nullptr) ||
                type != GST_WEBRTC_STATS_REMOTE_INBOUND_RTP)
                return TRUE;
            RemoteInboundStats stats;
            double number = 0;
            if (gst().gst_structure_get_double(s, "round-trip-time", &number)) stats.round_trip_time = number;
            if (gst().gst_structure_get_double(s, "fraction-lost", &number)) stats.fraction_lost = number;
            found.stats = stats;
            return TRUE;
        },
        &found);
    co_return found.stats;
}

namespace {

using Arrivals = std::shared_ptr<std::atomic<std::uint64_t>>;

// On the transport's streaming thread: one more packet from the peer.
GstPadProbeReturn count_arrival(GstPad*, GstPadProbeInfo*, gpointer d) {
    (*static_cast<Arrivals*>(d))->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

bool is_ice_source(GstElement* element) {
    GstElementFactory* factory = gst().gst_element_get_factory(element);
    return factory && std::string_view(GST_OBJECT_NAME(factory)) == "nicesrc";
}

}  // namespace

std::shared_ptr<const std::atomic<std::uint64_t>> PeerConnection::count_arrivals() {
    Impl& im = *impl_;
    if (im.arrivals) return im.arrivals;
    im.arrivals = std::make_shared<std::atomic<std::uint64_t>>(0);
    if (im.is_closed()) return im.arrivals;
    // Whatever the peer sends comes out of the ICE transport's receiving element.
    GstIterator* it = gst().gst_bin_iterate_recurse(GST_BIN(im.webrtc));
    GValue item = G_VALUE_INIT;
    for (bool more = true; more;) {
        switch (gst().gst_iterator_next(it, &item)) {
            case GST_ITERATOR_OK: {
                auto* element = GST_ELEMENT(g_value_get_object(&item));
                GstPad* pad = is_ice_source(element) ? gst().gst_element_get_static_pad(element, "src") : nullptr;
                if (pad) {
                    gst().gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                                      count_arrival, new Arrivals(im.arrivals),
                                      [](gpointer d) { delete static_cast<Arrivals*>(d); });
                    gst().gst_object_unref(pad);
                }
                g_value_reset(&item);
                break;
            }
            // A source counted twice still counts only while the peer sends.
            case GST_ITERATOR_RESYNC: gst().gst_iterator_resync(it); break;
            case GST_ITERATOR_DONE:
            case GST_ITERATOR_ERROR: more = false; break;
        }
    }
    g_value_unset(&item);
    gst().gst_iterator_free(it);
    return im.arrivals;
}

void PeerConnection::close() { impl_->stop(); }

void RemoteTrack::take_on_stream(Consumer consumer) {
    std::lock_guard lock(tap_->mutex);
    while (auto queued = packets_.try_recv()) consumer(*queued);
    tap_->consumer = std::move(consumer);
}

void PeerConnection::on_ice_candidate(CandidateHandler handler) {
    std::lock_guard lock(impl_->shared->m);
    impl_->shared->candidate = std::move(handler);
}
void PeerConnection::on_ice_connection_state(IceStateHandler handler) {
    std::lock_guard lock(impl_->shared->m);
    impl_->shared->ice_state = std::move(handler);
}
void PeerConnection::on_connection_state(StateHandler handler) {
    std::lock_guard lock(impl_->shared->m);
    impl_->shared->state = std::move(handler);
}
void PeerConnection::on_track(TrackHandler handler) {
    std::lock_guard lock(impl_->shared->m);
    impl_->shared->track = std::move(handler);
}
void PeerConnection::on_data_channel(DataChannelHandler handler) {
    std::lock_guard lock(impl_->shared->m);
    impl_->shared->data_channel = std::move(handler);
}

}  // namespace quorvane::webrtc
