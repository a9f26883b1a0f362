// webrtcbin's signals: each comes on one of its threads, reads what it needs there and hands the
// rest to the executor, where the connection's handlers run.
#include "media/webrtc/peer_connection_impl.hpp"
#include "media/webrtc/sdp_text.hpp"
#include "util/log.hpp"

namespace quorvane::webrtc {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a missing
// enumerator. A value outside the list falls through to Unspecified.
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

// Each signal holds the connection's shared part weakly: a signal after the connection went
// finds nothing.
using WeakShared = std::weak_ptr<Shared>;
// GLib runs this when a handler is disconnected or its element is finalized, which frees the
// heap-allocated weak pointer made for that one connection.
void drop_weak_shared(gpointer d, GClosure*) { delete static_cast<WeakShared*>(d); }
// Null once the connection's shared part is gone; otherwise the returned reference keeps it alive
// while the signal is handled.
std::shared_ptr<Shared> shared_of(gpointer d) { return static_cast<WeakShared*>(d)->lock(); }

// A local candidate, with the mid and user fragment of its line in our description.
void candidate_found(GstElement*, guint mline, gchar* text, gpointer d) {
    auto s = shared_of(d);
    if (!s || !text) return;
    // The text is copied because the signal's string is only lent for the duration of the call,
    // while the lambda runs later on the executor.
    Shared::post(s, [mline, text = std::string(text)](Shared& s) {
        IceCandidateInit c;
        // Strips the SDP attribute prefix: "a=candidate:1 ..." becomes "candidate:1 ...".
        c.candidate = text.starts_with("a=") ? text.substr(2) : text;
        c.sdp_mline_index = static_cast<std::uint16_t>(mline);
        std::string local;
        {
            // Copied under the lock and parsed outside it. The block must end before `s.handler`
            // below, which takes the same non-recursive mutex and would deadlock.
            std::lock_guard lock(s.m);
            local = s.local_sdp;
        }
        const auto mids = media_ids(local);
        if (mline < mids.size() && !mids[mline].empty()) c.sdp_mid = mids[mline];
        if (auto ufrag = ice_ufrag(local); !ufrag.empty()) c.username_fragment = std::move(ufrag);
        if (auto h = s.handler(&Shared::candidate)) h(std::move(c));
    });
}

// The end of the candidates, as an empty one.
void gathering_state_changed(GstElement* e, GParamSpec*, gpointer d) {
    GstWebRTCICEGatheringState state{};
    // A notify signal carries the property's spec but not its value, so the state is read back
    // from the element.
    g_object_get(e, "ice-gathering-state", &state, nullptr);
    auto s = shared_of(d);
    if (!s || state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
    Shared::post(s, [](Shared& s) {
        if (auto h = s.handler(&Shared::candidate)) h(std::nullopt);
    });
}

void ice_state_changed(GstElement* e, GParamSpec*, gpointer d) {
    GstWebRTCICEConnectionState state{};
    g_object_get(e, "ice-connection-state", &state, nullptr);
    auto s = shared_of(d);
    if (!s) return;
    Shared::post(s, [state = ice_state_of(state)](Shared& s) {
        if (auto h = s.handler(&Shared::ice_state)) h(state);
    });
}

void connection_state_changed(GstElement* e, GParamSpec*, gpointer d) {
    GstWebRTCPeerConnectionState state{};
    g_object_get(e, "connection-state", &state, nullptr);
    auto s = shared_of(d);
    if (!s) return;
    // Set here on webrtcbin's thread rather than in the posted task, so the flag does not lag
    // behind a busy executor. Any state other than connected clears it again.
    s->connected = state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED;
    Shared::post(s, [state = peer_state_of(state)](Shared& s) {
        if (auto h = s.handler(&Shared::state)) h(state);
    });
}

void data_channel_opened(GstElement*, GstWebRTCDataChannel* channel, gpointer d) {
    auto s = shared_of(d);
    if (!s || !channel) return;
    // Wrapped here, before the first message can arrive; handed over on the executor.
    auto wrapped = wrap_data_channel(channel, s->executor);
    // The task holds a reference to the wrapper; with no handler set, that reference is dropped
    // along with the task.
    Shared::post(s, [wrapped](Shared& s) {
        if (auto h = s.handler(&Shared::data_channel)) h(wrapped);
    });
}

// Owned by the appsink's callbacks and freed by their destroy function. The tap is shared with the
// RemoteTrack, so a consumer stored there is seen by `on_sample`.
struct TrackSink {
    runtime::Sender<std::vector<std::uint8_t>> packets;
    std::shared_ptr<RemoteTrack::Tap> tap;
};

GstFlowReturn on_sample(GstAppSink* sink, gpointer d) {
    GstSample* sample = gst().gst_app_sink_pull_sample(sink);
    // A null sample means the sink has stopped or reached the end of its stream.
    if (!sample) return GST_FLOW_OK;
    if (GstBuffer* buffer = gst().gst_sample_get_buffer(sample)) {
        GstMapInfo map;
        if (gst().gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            auto* track = static_cast<TrackSink*>(d);
            // Held while the packet is delivered, so a change of consumer under this mutex cannot
            // fall in the middle of one. A consumer that locks the tap itself would deadlock.
            std::lock_guard lock(track->tap->mutex);
            // The span points into the mapped buffer and is valid only during the call; the queue
            // gets its own copy instead.
            if (track->tap->consumer) track->tap->consumer(std::span<const std::uint8_t>(map.data, map.size));
            else track->packets.send(std::vector<std::uint8_t>(map.data, map.data + map.size));
            gst().gst_buffer_unmap(buffer, &map);
        }
    }
    // Pulling gave us the sample's reference, while the buffer is only borrowed from it, so this
    // comes after the unmap and releases both.
    gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    return GST_FLOW_OK;
}

// A received stream: its pad is linked to an appsink at once (an unlinked pad stops the stream);
// the packets go to the track's queue.
void stream_received(GstElement*, GstPad* pad, gpointer d) {
    auto s = shared_of(d);
    // webrtcbin also adds sink pads, such as one for audio we send; only source pads carry
    // received media.
    if (!s || GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    GstElement* sink = gst().gst_element_factory_make("appsink", nullptr);
    if (!sink) return;
    // Packets pass without waiting for the clock, the sink does not hold up a state change waiting
    // for its first buffer, and zero means no limit on queued buffers.
    g_object_set(sink, "sync", FALSE, "async", FALSE, "max-buffers", 0u, nullptr);
    auto [tx, rx] = runtime::make_channel<std::vector<std::uint8_t>>();
    auto tap = std::make_shared<RemoteTrack::Tap>();
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = on_sample;
    // Set before the pad is linked, so the first packet already finds its callback. The struct is
    // copied, so a local one will do.
    gst().gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new TrackSink{std::move(tx), tap},
                                     [](gpointer p) { delete static_cast<TrackSink*>(p); });
    gst().gst_bin_add(GST_BIN(s->pipeline), sink);
    // An element added to a running pipeline does not take on its state by itself; it is brought
    // up before linking so that its pad accepts data.
    gst().gst_element_sync_state_with_parent(sink);
    GstPad* sinkpad = gst().gst_element_get_static_pad(sink, "sink");
    if (gst().gst_pad_link(pad, sinkpad) != GST_PAD_LINK_OK) log::line("[webrtc] could not link a received stream");
    gst().gst_object_unref(sinkpad);
    auto track = std::make_shared<RemoteTrack>(std::move(rx), std::move(tap));
    // Packets arriving before the handler runs wait in the channel, since no consumer is set yet.
    Shared::post(s, [track](Shared& s) {
        if (auto h = s.handler(&Shared::track)) h(track);
    });
}

}  // namespace

// The ids are kept in `signals`, and each connection gets its own weak pointer because
// `drop_weak_shared` deletes one per handler.
void PeerConnection::Impl::install_signals() {
    // G_CALLBACK erases the function types, so the compiler cannot check a handler's parameters
    // against its signal; they must match by hand.
    const std::pair<const char*, GCallback> handlers[] = {
        {"on-ice-candidate", G_CALLBACK(candidate_found)},
        {"notify::ice-gathering-state", G_CALLBACK(gathering_state_changed)},
        {"notify::ice-connection-state", G_CALLBACK(ice_state_changed)},
        {"notify::connection-state", G_CALLBACK(connection_state_changed)},
        {"on-data-channel", G_CALLBACK(data_channel_opened)},
        {"pad-added", G_CALLBACK(stream_received)},
    };
    for (const auto& [signal, handler] : handlers)
        signals.push_back(g_signal_connect_data(webrtc, signal, handler, new WeakShared(shared), drop_weak_shared,
                                                GConnectFlags(0)));
}

}  // namespace quorvane::webrtc
