#pragma once
// GStreamer's and GObject's functions that the peer connection calls, loaded from GStreamer's
// libraries at the first connection rather than linked: a client that makes no call never maps
// them (about 2 MB resident at start). gst_calls.hpp makes their names stand for the loaded ones.
#include <expected>
#include <string>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace quorvane::webrtc {

#define QUORVANE_GST_FUNCTIONS(X)                                                                                   \
    X(gst_app_sink_get_type) X(gst_app_sink_pull_sample) X(gst_app_sink_set_callbacks) X(gst_app_src_get_type)      \
    X(gst_app_src_push_buffer) X(gst_bin_add) X(gst_bin_get_type) X(gst_bin_iterate_recurse) X(gst_bin_remove)      \
    X(gst_buffer_map) X(gst_buffer_new_memdup) X(gst_buffer_unmap) X(gst_bus_set_sync_handler)                     \
    X(gst_caps_new_simple) X(gst_caps_set_simple) X(gst_element_class_get_pad_template)                            \
    X(gst_element_factory_make) X(gst_element_get_factory) X(gst_element_get_static_pad) X(gst_element_get_type)   \
    X(gst_element_request_pad) X(gst_element_set_state) X(gst_element_sync_state_with_parent) X(gst_init)          \
    X(gst_iterator_free) X(gst_iterator_next) X(gst_iterator_resync) X(gst_message_parse_error)                    \
    X(gst_mini_object_unref) X(gst_object_ref) X(gst_object_ref_sink) X(gst_object_unref) X(gst_pad_add_probe)     \
    X(gst_pad_link) X(gst_pipeline_get_bus) X(gst_pipeline_get_type) X(gst_pipeline_new)                           \
    X(gst_plugin_feature_get_type) X(gst_promise_get_reply) X(gst_promise_new_with_change_func) X(gst_promise_wait) \
    X(gst_sample_get_buffer) X(gst_sdp_message_as_text) X(gst_sdp_message_free) X(gst_sdp_message_medias_len)      \
    X(gst_sdp_message_new_from_text) X(gst_structure_copy) X(gst_structure_foreach) X(gst_structure_free)          \
    X(gst_structure_get) X(gst_structure_get_double) X(gst_structure_get_type) X(gst_structure_has_field)          \
    X(gst_value_get_structure) X(gst_webrtc_data_channel_get_type) X(gst_webrtc_data_channel_send_data_full)       \
    X(gst_webrtc_session_description_free) X(gst_webrtc_session_description_get_type)                              \
    X(gst_webrtc_session_description_new) X(gst_webrtc_stats_type_get_type) X(g_error_get_type) X(g_object_get)    \
    X(g_object_set) X(g_signal_connect_data) X(g_signal_emit_by_name) X(g_signal_handler_disconnect)               \
    X(g_type_check_instance_cast) X(g_value_get_object) X(g_value_reset) X(g_value_unset)

struct GstLibrary {
#define QUORVANE_GST_MEMBER(name) decltype(&::name) name = nullptr;
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_MEMBER)
#undef QUORVANE_GST_MEMBER
};

//! Loads GStreamer's libraries and initialises GStreamer, once per process; later calls give the
//! same answer. The error names the library or function that could not be loaded.
const std::expected<GstLibrary, std::string>& load_gst_library();
//! The loaded functions; only after `load_gst_library` succeeded.
inline const GstLibrary& gst() { return *load_gst_library(); }

}  // namespace quorvane::webrtc
