#pragma once
// GStreamer's functions that the peer connection calls, in one table resolved once, at the first
// peer connection: from GStreamer's libraries opened then, so that a client which makes no call
// never maps them, or from the linked ones in a build that links GStreamer
// (QUORVANE_LINK_GSTREAMER). The peer connection calls each through the table, `gst().name(...)`,
// never by its own name: a build that does not link GStreamer fails to link on a call that
// bypasses the table. GLib and GObject are linked (libsecret and Qt map them anyway).
#include <expected>
#include <string>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace quorvane::webrtc {

#define QUORVANE_GST_FUNCTIONS(X)                                                                                   \
    X(gst_app_sink_pull_sample) X(gst_app_sink_set_callbacks) X(gst_bin_add)                                       \
    X(gst_bin_iterate_recurse) X(gst_buffer_map) X(gst_buffer_new_memdup) X(gst_buffer_unmap)                      \
    X(gst_bus_set_sync_handler) X(gst_caps_new_simple) X(gst_caps_set_simple) X(gst_clock_get_time)               \
    X(gst_element_class_get_pad_template) X(gst_element_factory_make) X(gst_element_get_base_time)                 \
    X(gst_element_get_clock) X(gst_element_get_factory) X(gst_element_get_static_pad) X(gst_element_release_request_pad) \
    X(gst_element_request_pad) X(gst_element_set_state) X(gst_element_sync_state_with_parent)                       \
    X(gst_event_new_caps) X(gst_event_new_segment) X(gst_event_new_stream_start) X(gst_init) X(gst_iterator_free)   \
    X(gst_iterator_next) X(gst_iterator_resync) X(gst_message_parse_error) X(gst_mini_object_unref)               \
    X(gst_object_ref) X(gst_object_ref_sink) X(gst_object_unref) X(gst_pad_add_probe) X(gst_pad_get_peer)         \
    X(gst_pad_link) X(gst_pad_new) X(gst_pad_push) X(gst_pad_push_event) X(gst_pad_query_default)                  \
    X(gst_pad_set_active) X(gst_pad_set_query_function_full) X(gst_pad_unlink) X(gst_query_set_latency)            \
    X(gst_segment_init)                                                                                             \
    X(gst_pipeline_get_bus) X(gst_pipeline_new) X(gst_promise_get_reply) X(gst_promise_new_with_change_func)      \
    X(gst_promise_wait) X(gst_sample_get_buffer) X(gst_sdp_message_as_text) X(gst_sdp_message_free)               \
    X(gst_sdp_message_medias_len) X(gst_sdp_message_new_from_text) X(gst_structure_copy) X(gst_structure_foreach) \
    X(gst_structure_free) X(gst_structure_get) X(gst_structure_get_double) X(gst_structure_get_type)              \
    X(gst_structure_has_field) X(gst_value_get_structure) X(gst_webrtc_data_channel_send_data_full)               \
    X(gst_webrtc_session_description_free) X(gst_webrtc_session_description_get_type)                            \
    X(gst_webrtc_session_description_new) X(gst_webrtc_stats_type_get_type)

struct GstFunctions {
#define QUORVANE_GST_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_MEMBER)
#undef QUORVANE_GST_MEMBER
};

//! Resolves the table and initialises GStreamer, once per process from whichever thread comes
//! first; later calls give the same answer. The error names the library or function missing.
const std::expected<GstFunctions, std::string>& load_gst();
//! The table; only after `load_gst` succeeded.
inline const GstFunctions& gst() { return *load_gst(); }

}  // namespace quorvane::webrtc
