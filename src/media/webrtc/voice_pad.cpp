// The call's voice: a pad of ours linked to webrtcbin, and the RTP packets pushed through it.
#include "media/webrtc/peer_connection_impl.hpp"

namespace quorvane::webrtc {

namespace {

GstCaps* track_caps(const PeerConnection::Impl& im, bool with_ssrc) {
    GstCaps* caps = gst().gst_caps_new_simple(
        "application/x-rtp", "media", G_TYPE_STRING, "audio", "encoding-name", G_TYPE_STRING,
        im.config.codec.encoding_name.c_str(), "clock-rate", G_TYPE_INT, int(im.config.codec.clock_rate), "payload",
        G_TYPE_INT, int(im.config.codec.payload_type), nullptr);
    if (with_ssrc) gst().gst_caps_set_simple(caps, "ssrc", G_TYPE_UINT, guint(im.ssrc), nullptr);
    return caps;
}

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
    GstCaps* caps = track_caps(im, true);
    GstPadTemplate* templ = gst().gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(im.webrtc), "sink_%u");
    GstPad* sinkpad = gst().gst_element_request_pad(im.webrtc, templ, nullptr, caps);
    const bool linked = sinkpad && gst().gst_pad_link(source, sinkpad) == GST_PAD_LINK_OK;
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    if (sinkpad) g_object_get(sinkpad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps* preferences = track_caps(im, false);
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

}  // namespace quorvane::webrtc
