#include "media/call/call_media_tasks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "media/audio/adpcm.hpp"
#include "net/client/outcome_failure.hpp"
#include "net/dispatch/router.hpp"
#include "records/value/rest_json.hpp"
#include "records/voice_controls.hpp"
#include "runtime/select.hpp"
#include "runtime/timer.hpp"
#include "util/log.hpp"

namespace quorvane::media {

using namespace runtime::awaitable_operators;

using namespace std::chrono_literals;

// --- events

runtime::Task<void> post_call_event(CallEventSender events, api::CallEvent event) {
    auto sent = events.send(std::move(event));
    co_await std::move(sent);
}

runtime::Task<void> post_call_failure(CallEventSender events, api::call_event::Failed failure) {
    api::CallEvent failed = std::move(failure);
    auto sent = events.send(std::move(failed));
    co_await std::move(sent);
}

api::call_event::Failed backend_failure(const client::Outcome& outcome, api::call_event::Failed::Kind otherwise) {
    using Kind = api::call_event::Failed::Kind;
    if (!outcome && outcome.error().kind == client::Failure::Kind::Network) return {Kind::Unreachable, outcome.error().text};
    // An answer of error data, or a failure or error reply without words, says nothing of why.
    const bool says_why = outcome ? outcome->kind == api::BackendReply::Kind::ErrorMessage && !outcome->message.empty()
                                  : !outcome.error().text.empty();
    const auto failure = says_why ? client::outcome_failure(outcome) : std::nullopt;
    if (!failure) return {otherwise};
    if (failure->status == 0) return {Kind::Refused, failure->text};
    return {Kind::Refused, failure->message, failure->status};
}

// --- ICE servers

namespace {

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::optional<webrtc::IceServer> turn_server_from_env() {
    std::string url = env_text("TURN_URL");
    if (url.empty()) return std::nullopt;
    std::string user = env_text("TURN_USERNAME");
    std::string credential = env_text("TURN_CREDENTIAL");
    if (user.empty() || credential.empty()) return std::nullopt;
    return webrtc::IceServer{{std::move(url)}, std::move(user), std::move(credential)};
}

std::vector<webrtc::IceServer> call_ice_servers() {
    std::vector<webrtc::IceServer> servers;
    webrtc::IceServer stun;
    if (const char* list = std::getenv("QUORVANE_ICE_SERVERS")) {
        std::string_view rest(list);
        while (!rest.empty()) {
            const auto start = rest.find_first_not_of(" ,");
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const auto end = rest.find_first_of(" ,");
            stun.urls.emplace_back(rest.substr(0, end));
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end);
        }
    } else {
        stun.urls.assign(public_stun_urls.begin(), public_stun_urls.end());
    }
    if (!stun.urls.empty()) servers.push_back(std::move(stun));
    if (auto turn = turn_server_from_env()) servers.push_back(std::move(*turn));
    return servers;
}

// --- signalling texts

std::string description_text(const webrtc::SessionDescription& d) {
    api::RestValue v = api::RestValue::object();
    v["type"] = d.type;
    v["sdp"] = d.sdp;
    return v.dump();
}

std::optional<webrtc::SessionDescription> read_description_text(std::string_view text) {
    auto v = api::parse_rest_json(text);
    if (!v || !v->is_object()) return std::nullopt;
    const auto type = v->find("type");
    const auto sdp = v->find("sdp");
    if (type == v->end() || sdp == v->end() || !type->is_string() || !sdp->is_string()) return std::nullopt;
    webrtc::SessionDescription d{type->get<std::string>(), sdp->get<std::string>()};
    if (d.type != "offer" && d.type != "answer") return std::nullopt;
    return d;
}

std::string candidate_text(const webrtc::IceCandidateInit& c) {
    api::RestValue v = api::RestValue::object();
    v["candidate"] = c.candidate;
    v["sdpMid"] = c.sdp_mid ? api::RestValue(*c.sdp_mid) : api::RestValue(nullptr);
    v["sdpMLineIndex"] = c.sdp_mline_index ? api::RestValue(*c.sdp_mline_index) : api::RestValue(nullptr);
    v["usernameFragment"] = c.username_fragment ? api::RestValue(*c.username_fragment) : api::RestValue(nullptr);
    return v.dump();
}

std::optional<webrtc::IceCandidateInit> read_candidate_text(std::string_view text) {
    auto v = api::parse_rest_json(text);
    if (!v || !v->is_object()) return std::nullopt;
    const auto candidate = v->find("candidate");
    if (candidate == v->end() || !candidate->is_string()) return std::nullopt;
    webrtc::IceCandidateInit c;
    c.candidate = candidate->get<std::string>();
    if (auto mid = v->find("sdpMid"); mid != v->end() && mid->is_string()) c.sdp_mid = mid->get<std::string>();
    if (auto line = v->find("sdpMLineIndex"); line != v->end() && line->is_number_unsigned() && line->get<std::uint64_t>() <= 0xFFFF)
        c.sdp_mline_index = static_cast<std::uint16_t>(line->get<std::uint64_t>());
    if (auto ufrag = v->find("usernameFragment"); ufrag != v->end() && ufrag->is_string())
        c.username_fragment = ufrag->get<std::string>();
    return c;
}

std::optional<webrtc::IceCandidateInit> AppliedCandidates::take(std::string key, const std::string* text) {
    if (!keys.insert(std::move(key)).second || !text) return std::nullopt;
    return read_candidate_text(*text);
}

// --- the microphone sender

std::vector<std::uint8_t> next_rtp_packet(RtpSendState& s, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> p(12 + payload.size());
    p[0] = 0x80;
    p[1] = s.marker ? 0x80 : 0x00;
    p[2] = static_cast<std::uint8_t>(s.sequence >> 8);
    p[3] = static_cast<std::uint8_t>(s.sequence);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(s.timestamp >> (24 - 8 * i));
    std::ranges::copy(payload, p.begin() + 12);
    s.sequence = static_cast<std::uint16_t>(s.sequence + 1);
    s.timestamp += 480;
    s.marker = false;
    return p;
}

std::optional<std::span<const std::uint8_t>> rtp_payload(std::span<const std::uint8_t> p) {
    if (p.size() < 12 || (p[0] >> 6) != 2) return std::nullopt;
    std::size_t start = 12 + 4 * std::size_t(p[0] & 0x0F);
    if (p[0] & 0x10) {  // header extension: 4 bytes, then its length in words
        if (p.size() < start + 4) return std::nullopt;
        start += 4 + 4 * ((std::size_t(p[start + 2]) << 8) | p[start + 3]);
    }
    std::size_t end = p.size();
    if (p[0] & 0x20) {
        const std::size_t padding = p.back();
        if (padding == 0 || padding > end) return std::nullopt;
        end -= padding;
    }
    if (start > end) return std::nullopt;
    return p.subspan(start, end - start);
}

namespace {

struct OutgoingRtp {
    RtpSendState state;
    runtime::Clock::time_point last_sent = runtime::Clock::now();
};

runtime::Task<void> forward_packets(runtime::Receiver<std::vector<std::uint8_t>>& packets, OutgoingRtp& out,
                                    const RtpWrite& write) {
    for (;;) {
        auto next = packets.recv();
        std::optional<std::vector<std::uint8_t>> packet = co_await std::move(next);
        if (!packet) co_return;
        write(next_rtp_packet(out.state, *packet));
        out.last_sent = runtime::Clock::now();
    }
}

// Wakes once per `idle` while packets flow, and sends only when none went out for that long.
runtime::Task<void> keep_alive(OutgoingRtp& out, const RtpWrite& write, std::chrono::milliseconds idle) {
    for (;;) {
        const auto due = out.last_sent + idle;
        if (runtime::Clock::now() < due) {
            co_await runtime::sleep_until(due);
            continue;
        }
        write(next_rtp_packet(out.state, {}));
        out.last_sent = runtime::Clock::now();
    }
}

}  // namespace

runtime::Task<void> send_rtp(runtime::Receiver<std::vector<std::uint8_t>> packets, RtpWrite write,
                             std::chrono::milliseconds idle) {
    // Both run on this task's strand and share `out` without a lock; the keepalive ends with
    // the packets.
    OutgoingRtp out;
    auto forwarding = forward_packets(packets, out, write);
    auto keeping = keep_alive(out, write, idle);
    auto both = runtime::on_strand(std::move(forwarding) || std::move(keeping));
    co_await std::move(both);
}

runtime::Task<void> send_call_audio(std::shared_ptr<webrtc::PeerConnection> pc,
                                    runtime::Receiver<std::vector<std::uint8_t>> packets) {
    auto sending = send_rtp(std::move(packets), [pc](std::vector<std::uint8_t> rtp) { pc->write_rtp(std::move(rtp)); },
                            rtp_keepalive_period);
    co_await std::move(sending);
}

void RtpSender::send(std::span<const std::uint8_t> payload) {
    std::lock_guard lock(mutex_);
    write_(next_rtp_packet(state_, payload));
    last_sent_ = runtime::Clock::now();
}

runtime::Clock::time_point RtpSender::last_sent() const {
    std::lock_guard lock(mutex_);
    return last_sent_;
}

runtime::Task<void> keep_rtp_alive(std::shared_ptr<RtpSender> sender, std::chrono::milliseconds idle) {
    for (;;) {
        const auto due = sender->last_sent() + idle;
        if (runtime::Clock::now() < due) {
            co_await runtime::sleep_until(due);
            continue;
        }
        sender->send({});
    }
}

std::shared_ptr<RtpSender> call_audio_sender(const std::shared_ptr<webrtc::PeerConnection>& pc) {
    return std::make_shared<RtpSender>([weak = std::weak_ptr(pc)](std::vector<std::uint8_t> rtp) {
        if (auto held = weak.lock()) held->write_rtp(std::move(rtp));
    });
}

// --- the receive loop

std::optional<RtpHeader> rtp_header(std::span<const std::uint8_t> p) {
    if (p.size() < 12) return std::nullopt;
    RtpHeader h;
    h.sequence = static_cast<std::uint16_t>((p[2] << 8) | p[3]);
    h.timestamp = (std::uint32_t(p[4]) << 24) | (std::uint32_t(p[5]) << 16) | (std::uint32_t(p[6]) << 8) | p[7];
    return h;
}

void ArrivalJitter::arrive(std::chrono::steady_clock::time_point now, std::uint32_t timestamp) {
    // Transit modulo the clocks' offset; the RTP clock wraps every 50 hours, far beyond a call.
    const double now_ms = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count();
    const auto transit = float(std::fmod(now_ms - double(timestamp) / 24.0, 1.0e7));
    if (last_transit_ms) jitter_ms += (std::fabs(transit - *last_transit_ms) - jitter_ms) * 0.0625f;
    last_transit_ms = transit;
}

std::optional<std::uint32_t> PacketSequence::admit(std::uint16_t sequence) {
    if (!last) {
        last = sequence;
        return 0u;
    }
    const auto step = static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - *last));
    if (step <= 0) return std::nullopt;
    last = sequence;
    return step <= 4 ? std::uint32_t(step - 1) : 0u;
}

namespace {

// Truncates toward zero, negative giving 0 and large values saturating.
std::size_t samples_of(double x) {
    if (!(x > 0)) return 0;
    if (x >= double(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(x);
}

constexpr float least_margin_ms = 5.0f, deepest_ms = 500.0f;

}  // namespace

std::size_t call_buffer_target(float jitter_ms, float network_delay_ms, std::size_t device_read) {
    const double margin_ms = std::max(4.0 * double(std::max(jitter_ms, 0.0f)), double(least_margin_ms));
    const double own = std::min(double(adpcm_frame_samples + device_read) + 24.0 * margin_ms, 24.0 * deepest_ms);
    return samples_of(own) + samples_of(24.0 * std::max(double(network_delay_ms), 0.0));
}

void apply_peer_gain(std::span<std::int16_t> samples, float gain) {
    if (gain == 1.0f) return;
    for (std::int16_t& s : samples) {
        float w = float(s) / 32767.0f * gain;
        if (std::fabs(w) > 0.82f) {
            const float x = std::fabs(w) - 0.82f;
            w = std::copysign(std::min(0.82f + 0.18f * x / (x + 0.18f), 0.98f), w);
        }
        const float scaled = std::round(w * 32767.0f);
        s = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
}

std::optional<float> call_peer_gain(const api::VoiceGains* gains) {
    if (!gains) return std::nullopt;
    std::lock_guard lock(gains->mutex);
    const auto it = gains->gains.find(std::string(call_peer));
    if (it == gains->gains.end()) return std::nullopt;
    return it->second;
}

void receive_voice_packet(ReceiveState& state, std::span<const std::uint8_t> packet, SpeakerBuffer& buffer,
                          std::string_view peer, std::optional<float> gain, float network_delay_ms,
                          std::chrono::steady_clock::time_point now) {
    const auto header = rtp_header(packet);
    const auto payload = rtp_payload(packet);
    // A keepalive of a peer that sends no voice: its number is taken, so the voice after it
    // counts nothing as lost.
    if (header && payload && payload->empty()) {
        (void)state.sequence.admit(header->sequence);
        return;
    }
    auto samples = payload ? adpcm_decode(*payload) : std::nullopt;
    if (!header || !samples || samples->empty()) return;
    const auto lost = state.sequence.admit(header->sequence);
    if (!lost) return;
    if (gain) apply_peer_gain(*samples, *gain);
    state.jitter.arrive(now, header->timestamp);
    const std::size_t depth = call_buffer_target(state.jitter.jitter_ms, network_delay_ms, speaker_device_read(buffer));
    speaker_append(buffer, peer, *samples, depth, *lost);
}

runtime::Task<void> receive_call_audio(std::shared_ptr<webrtc::RemoteTrack> track, std::shared_ptr<SpeakerBuffer> buffer,
                                       std::shared_ptr<api::VoiceGains> gains,
                                       std::shared_ptr<const std::atomic<float>> network_delay_ms) {
    ReceiveState state;
    for (;;) {
        auto next = track->read_rtp();
        std::optional<std::vector<std::uint8_t>> packet = co_await std::move(next);
        if (!packet) co_return;
        const float delay = network_delay_ms ? network_delay_ms->load() : 0.0f;
        receive_voice_packet(state, *packet, *buffer, call_peer, call_peer_gain(gains.get()), delay,
                             std::chrono::steady_clock::now());
    }
}

void receive_call_audio_on_stream(webrtc::RemoteTrack& track, std::shared_ptr<SpeakerBuffer> buffer,
                                  std::shared_ptr<api::VoiceGains> gains,
                                  std::shared_ptr<const std::atomic<float>> network_delay_ms) {
    // The stream's thread alone touches the state, one packet at a time.
    track.take_on_stream([state = std::make_shared<ReceiveState>(), buffer = std::move(buffer), gains = std::move(gains),
                          delay = std::move(network_delay_ms)](std::span<const std::uint8_t> packet) {
        receive_voice_packet(*state, packet, *buffer, call_peer, call_peer_gain(gains.get()), delay ? delay->load() : 0.0f,
                             std::chrono::steady_clock::now());
    });
}

// --- candidates, connection watch, statistics

runtime::Task<void> forward_call_ice(std::string token, runtime::Receiver<webrtc::IceCandidateInit> candidates,
                                     client::ApiHandle client, runtime::Receiver<std::string> call_id) {
    auto first = call_id.recv();
    std::optional<std::string> id = co_await std::move(first);
    if (!id) co_return;
    for (;;) {
        auto next = candidates.recv();
        std::optional<webrtc::IceCandidateInit> candidate = co_await std::move(next);
        if (!candidate) co_return;
        api::BackendObject args;
        args["sessionToken"] = token;
        args["callId"] = *id;
        args["candidate"] = candidate_text(*candidate);
        client::BackendCall call{"calls:addIceCandidate", std::move(args), client};
        auto sent = client::call_backend(std::move(call));
        (void)co_await std::move(sent);
    }
}

void CallConnection::set_ice_state(webrtc::IceConnectionState s) {
    std::lock_guard lock(ice_mutex);
    ice_state = s;
}

webrtc::IceConnectionState CallConnection::ice() const {
    std::lock_guard lock(ice_mutex);
    return ice_state;
}

std::optional<api::CallEvent> on_call_connection_state(CallConnection& connection, webrtc::PeerConnectionState state) {
    using S = webrtc::PeerConnectionState;
    switch (state) {
        case S::Connected:
            connection.connected = true;
            return api::call_event::Connected{};
        case S::Failed: return api::call_event::Failed{api::call_event::Failed::Kind::ConnectionLost};
        case S::Disconnected:
        case S::Closed: return api::call_event::Ended{};
        case S::Unspecified:
        case S::New:
        case S::Connecting: break;
    }
    return std::nullopt;
}

runtime::Task<void> watch_call_connection(std::shared_ptr<CallConnection> connection, CallEventSender events,
                                          std::chrono::milliseconds timeout) {
    co_await runtime::sleep_for(timeout);
    if (connection->connected || connection->over) co_return;
    using Kind = api::call_event::Failed::Kind;
    api::call_event::Failed timed_out{.kind = Kind::TimedOut,
                                      .ice = connection->ice(),
                                      .local_candidates = connection->local_candidates.load(),
                                      .remote_candidates = connection->remote_candidates.load()};
    log::line("Quorvane call: Connection timed out (ICE state: " + std::string(webrtc::ice_state_name(timed_out.ice)) +
              ", local candidates: " + std::to_string(timed_out.local_candidates) +
              ", remote: " + std::to_string(timed_out.remote_candidates) + ")");
    // Nobody took the call: that, not the transport's state, is what happened.
    if (!connection->answered) timed_out = {Kind::NoAnswer};
    api::CallEvent failed = std::move(timed_out);
    auto sent = events.send(std::move(failed));
    co_await std::move(sent);
}

api::call_event::Failed lost_contact(std::chrono::milliseconds silence) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(silence).count();
    return {.kind = api::call_event::Failed::Kind::Silent, .seconds = static_cast<std::uint32_t>(seconds)};
}

runtime::Task<void> watch_call_silence(std::weak_ptr<webrtc::PeerConnection> pc,
                                       std::shared_ptr<CallConnection> connection, CallEventSender events,
                                       std::chrono::milliseconds silence) {
    const auto step = std::max(silence / 10, std::chrono::milliseconds(20));
    std::shared_ptr<const std::atomic<std::uint64_t>> arrivals;
    std::uint64_t seen = 0;
    runtime::Clock::time_point heard{};
    for (;;) {
        co_await runtime::sleep_for(step);
        if (connection->over) co_return;
        // Until the call connects, the connection watch has the say.
        if (!connection->connected) continue;
        const auto now = runtime::Clock::now();
        if (!arrivals) {
            auto held = pc.lock();
            if (!held) co_return;
            arrivals = held->count_arrivals();
            seen = arrivals->load();
            heard = now;
            continue;
        }
        if (const std::uint64_t count = arrivals->load(); count != seen) {
            seen = count;
            heard = now;
            continue;
        }
        if (now - heard < silence) continue;
        auto posted = post_call_failure(std::move(events), lost_contact(silence));
        co_await std::move(posted);
        co_return;
    }
}

}  // namespace quorvane::media
