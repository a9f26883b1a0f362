// What a peer connection tells of its transport: the peer's report on our stream, and the count
// of packets that arrive.
#include "media/webrtc/peer_connection_impl.hpp"

namespace quorvane::webrtc {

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

}  // namespace quorvane::webrtc
