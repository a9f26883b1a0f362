// The pipeline with webrtcbin and the session descriptions; its signals, the voice pad, the data
// channels and the statistics have files of their own.
#include "media/webrtc/peer_connection.hpp"

#include <random>
#include <utility>

#include "media/webrtc/peer_connection_impl.hpp"
#include "media/webrtc/sdp_text.hpp"
#include "util/log.hpp"

namespace quorvane::webrtc {

std::string_view ice_state_name(IceConnectionState state) { return api::ice_state_name(state); }

namespace {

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
}  // namespace

PeerConnection::Impl::~Impl() {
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

void PeerConnection::Impl::stop() {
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

bool PeerConnection::Impl::is_closed() {
    std::lock_guard lock(shared->m);
    return shared->closed;
}

runtime::Task<PromiseReply> PeerConnection::Impl::ask(const char* action, GstWebRTCSessionDescription* description) {
    auto [tx, rx] = runtime::make_channel<PromiseReply>();
    GstPromise* promise = promise_to(std::move(tx));
    if (description) g_signal_emit_by_name(webrtc, action, description, promise);
    else g_signal_emit_by_name(webrtc, action, nullptr, promise);
    gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(promise));
    auto next = rx.recv();
    auto reply = co_await std::move(next);
    co_return reply ? std::move(*reply) : PromiseReply{};
}

namespace {

// webrtcbin takes one STUN server: the first of the list; every TURN server is added.
void add_ice_servers(GstElement* webrtc, const std::vector<IceServer>& servers) {
    bool stun_set = false;
    for (const IceServer& server : servers) {
        for (const std::string& url : server.urls) {
            if (url.starts_with("stun:") && !stun_set) {
                g_object_set(webrtc, "stun-server", stun_uri(url).c_str(), nullptr);
                stun_set = true;
            } else if (url.starts_with("turn:") || url.starts_with("turns:")) {
                gboolean added = FALSE;
                const std::string uri = turn_uri(url, server.username, server.credential);
                g_signal_emit_by_name(webrtc, "add-turn-server", uri.c_str(), &added);
            }
        }
    }
}

// Errors of the elements are written down; no other bus message is kept. A handler that drops a
// message owns it: one left unreffed keeps its source, and so the whole pipeline with its ICE
// thread, alive after the call.
void log_pipeline_errors(GstElement* pipeline) {
    GstBus* bus = gst().gst_pipeline_get_bus(GST_PIPELINE(pipeline));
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
}

// The pipeline holding webrtcbin, set up as `im.config` asks; false, with neither made, when
// webrtcbin is not installed.
bool make_pipeline(PeerConnection::Impl& im) {
    im.pipeline = gst().gst_pipeline_new(nullptr);
    im.webrtc = gst().gst_element_factory_make("webrtcbin", nullptr);
    if (!im.pipeline || !im.webrtc) {
        if (im.webrtc) gst().gst_object_unref(im.webrtc);
        if (im.pipeline) gst().gst_object_unref(im.pipeline);
        im.webrtc = im.pipeline = nullptr;
        return false;
    }
    gst().gst_object_ref_sink(im.pipeline);
    im.shared->pipeline = im.pipeline;
    gst().gst_bin_add(GST_BIN(im.pipeline), im.webrtc);
    gst().gst_object_ref(im.webrtc);
    g_object_set(im.webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency",
                 guint(im.config.latency.count()), nullptr);
    add_ice_servers(im.webrtc, im.config.ice_servers);
    log_pipeline_errors(im.pipeline);
    return true;
}

}  // namespace

std::expected<std::shared_ptr<PeerConnection>, std::string> PeerConnection::create(runtime::Executor executor,
                                                                                   PeerConfig config) {
    if (const auto& loaded = load_gst(); !loaded) return std::unexpected(loaded.error());
    auto impl = std::make_unique<Impl>();
    impl->shared = std::make_shared<Shared>();
    impl->shared->executor = std::move(executor);
    impl->config = std::move(config);
    if (!make_pipeline(*impl)) {
        impl->shared->closed = true;
        return std::unexpected(std::string("the webrtcbin element is not installed"));
    }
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
