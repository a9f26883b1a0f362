#include "state/status_lines.hpp"

#include <algorithm>
#include <array>

#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/rules/presence.hpp"
#include "state/app_state.hpp"
#include "state/update/outbox.hpp"
#include "util/time_text.hpp"

namespace quorvane::status {

namespace {

using C = ChatCause;

// One row per cause, in the enum's order; "{detail}" is replaced by the cause's detail.
constexpr std::array<LineText, 26> chat_texts{{
    {C::Failed, "{detail}"},
    {C::ClearHistoryFailed, "Server history: {detail}"},
    {C::VerificationNotSaved, "Could not save verification: {detail}"},
    {C::OlderPageFailed, "Could not load older messages: {detail}"},
    {C::SendUnchecked, "Could not check whether the message was sent: {detail}"},
    {C::MaybeSent, "No answer from the server: the message may have been sent. Sending it again checks first."},
    {C::EditKeyNotReady, "Group key not ready \u2014 wait a moment and try again"},
    {C::SendKeyNotReady, crypto::group_key_not_ready},
    {C::WaitingForKey, crypto::waiting_for_key},
    {C::GroupEncryption, "Group encryption: {detail}"},
    {C::EditNotEncrypted, "Could not re-encrypt edited message"},
    {C::NotEncrypted, "Could not encrypt message"},
    {C::AttachmentTooLarge, "Attachment must be smaller than 5MB"},
    {C::MessageTooLong, "Message is too long (max 4000 characters)"},
    {C::LinkNotRunning, "Secure channel is not running"},
    {C::KeyChanged, crypto::security_key_changed},
    {C::PeerOffline, "{name} is offline \u2014 messages go while you are both online"},  // as `away`
    {C::LinkLine, ""},  // the link's text (link_text), for the peer in the detail
    {C::OutboxFull, update::outbox_full_notice},
    {C::ShareStopped, "{detail}"},
    {C::StreamAudioMuted, "Peer muted your stream audio"},
    {C::RoomFailed, "{detail}"},
    {C::CallEnded, ""},     // the call's end line (call_text)
    {C::LinkNotReady, ""},  // as LinkLine, also while the link sets up
    {C::CopyNotTaken, "Saved here; the server did not take it yet \u2014 it is tried again"},
    {C::PageFailed, "Could not load the messages: {detail}"},
}};

constexpr bool in_enum_order() {
    for (std::size_t i = 0; i < chat_texts.size(); ++i)
        if (static_cast<std::size_t>(chat_texts[i].cause) != i) return false;
    return true;
}
static_assert(in_enum_order());

std::string filled(std::string_view pattern, std::string_view placeholder, std::string_view value) {
    std::string out(pattern);
    if (const auto at = out.find(placeholder); at != std::string::npos) out.replace(at, placeholder.size(), value);
    return out;
}

using Step = peer::LinkStep;
using Failure = peer::LinkFailure;

constexpr std::string_view server_wait = "Reconnecting to the server\u2026";
constexpr std::string_view peer_waited = "Waiting for {name}\u2026";
constexpr std::string_view peer_gone = "{name} went offline";
constexpr std::string_view dropped = "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)";
constexpr std::string_view not_connected = "Secure channel not connected yet";
constexpr std::string_view connecting = "Connecting secure channel\u2026";

// One row per step, in the enum's order; a step that failed says its failure instead.
constexpr std::array<std::string_view, 11> step_texts{
    "Setting up a secure link\u2026",
    "Preparing the secure link\u2026",
    "Trying the secure link again ({n} of {of})\u2026",
    "Offering the link to the other side\u2026",
    "",  // OfferFailed: the failure
    "Waiting for the other side to connect\u2026",
    "Still waiting for the other side to connect\u2026",
    "Connecting to the other side\u2026",  // the first try; the later ones say which
    "The other side's offer could not be read; waiting for a new one\u2026",
    "",  // TryFailed: the failure
    "Photo not sent: larger than 25 MiB",
};
static_assert(step_texts.size() == static_cast<std::size_t>(Step::PhotoTooLarge) + 1);
constexpr std::string_view connecting_again = "Connecting to the other side (try {n})\u2026";

// One row per failure, in the enum's order; a dropped connection or an ended session says what
// is known of the peer instead (failure_text).
constexpr std::array<std::string_view, 8> failure_texts{
    "Could not set up the secure link",
    crypto::security_key_changed,
    "The other side's offer could not be read",
    "",  // Dropped
    "",  // SessionEnded
    "{detail}",
    server_wait,
    "Could not offer the link: {detail}",
};
static_assert(failure_texts.size() == static_cast<std::size_t>(Failure::Refused) + 1);

constexpr std::array<std::string_view, 4> kind_texts{
    "Secure channel ready", "New key: compare the safety code", "Connecting to compare the new key\u2026",
    "Secure channel closed"};

constexpr std::string_view secure = "End-to-end encrypted";
constexpr std::string_view secure_how = "End-to-end encrypted \u00b7 {detail}";  // padded, how it runs, the key
constexpr std::string_view away = "{name} is offline \u2014 messages go while you are both online";

constexpr auto link_texts = [] {
    std::array<std::string_view, 30> all{};
    std::size_t i = 0;
    for (auto t : step_texts)
        if (!t.empty()) all[i++] = t;
    for (auto t : failure_texts)
        if (!t.empty()) all[i++] = t;
    for (auto t : kind_texts) all[i++] = t;
    for (auto t : {std::string_view(connecting_again), server_wait, peer_waited, peer_gone, dropped, not_connected,
                   connecting, secure, secure_how, away})
        all[i++] = t;
    return all;
}();

// One row per call cause, in the enum's order.
constexpr std::array<std::string_view, 11> call_texts{
    "Calling...",
    "Connecting...",
    "Connected",
    "Call declined",
    "No answer",
    "Call failed: {detail}",
    "{detail}",  // Said: as it stands
    "Call failed: Network error \u2014 check your connection and try again",
    "Network error \u2014 check your connection and try again",
    "{name} is offline \u2014 calls ring while you are both online",
    peer_gone,
};
static_assert(call_texts.size() == static_cast<std::size_t>(CallCause::PeerGone) + 1);

// The card's line while the call rings: whom it is with, from the backend's record.
constexpr std::string_view calling_them = "Calling {name}\u2026";
constexpr std::string_view called_by = "Incoming call from {name}";
constexpr std::string_view on_call_with = "On call with {name}";

constexpr auto call_catalogue_texts = [] {
    std::array<std::string_view, call_texts.size() + 3> all{};
    std::size_t i = 0;
    for (auto t : call_texts) all[i++] = t;
    for (auto t : {calling_them, called_by, on_call_with}) all[i++] = t;
    return all;
}();

// The friend's name as the friends list or the direct conversation has it.
std::string peer_name(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    std::string name;
    if (auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id); f != friends.end()) name = f->display_name;
    if (name.empty()) {
        for (const auto& c : state.conversations.conversations)
            if (c.kind == "direct" && c.peer_user_id && *c.peer_user_id == peer_id) name = c.title;
    }
    return name.empty() ? std::string("The other side") : name;
}

// The backend's last word is that the friend is online, and that word is current.
bool said_online(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    return f != friends.end() && !state.connection.link_lost && api::is_online(*f);
}

bool server_link_down(const AppState& state) { return state.connection.link_lost; }

std::string failure_text(const AppState& state, std::string_view peer_id, const peer::LinkFault& fault) {
    switch (fault.failure) {
        // The transport cannot tell the peer's leaving from the network's: the line names a
        // dropped connection only while the backend says the friend is there.
        case Failure::Dropped:
            if (said_online(state, peer_id)) return std::string(dropped);
            [[fallthrough]];
        case Failure::SessionEnded:
            if (server_link_down(state)) return std::string(server_wait);
            return filled(peer_waited, "{name}", peer_name(state, peer_id));
        default: return filled(failure_texts[static_cast<std::size_t>(fault.failure)], "{detail}", fault.detail);
    }
}

std::string step_text(const AppState& state, std::string_view peer_id, const peer::ev::Status& said) {
    switch (said.step) {
        case Step::OfferFailed:
            if (said.fault.failure == Failure::ServerUnreachable) return std::string(server_wait);
            return filled("Could not offer the link: {detail}", "{detail}", said.fault.detail);
        case Step::TryFailed: return failure_text(state, peer_id, said.fault);
        case Step::Retrying:
            return filled(filled(step_texts[static_cast<std::size_t>(said.step)], "{n}", std::to_string(said.attempt)),
                          "{of}", std::to_string(said.of));
        case Step::Connecting:
            if (said.attempt > 1) return filled(connecting_again, "{n}", std::to_string(said.attempt));
            [[fallthrough]];
        default: return std::string(step_texts[static_cast<std::size_t>(said.step)]);
    }
}

const LinkSaid* said_of(const AppState& state, std::string_view peer_id) {
    const auto& all = state.peer.peer_link_said;
    const auto it = all.find(peer_id);
    return it == all.end() ? nullptr : &it->second;
}

bool link_up(const AppState& state, std::string_view peer_id) {
    const auto& up = state.peer.peer_link_up;
    const auto it = up.find(peer_id);
    return it != up.end() && it->second;
}

// What is known beyond the link's own steps: the peer gone, the server gone, a session lost, a
// fault. None while the link only sets up.
std::optional<std::string> link_trouble(const AppState& state, std::string_view peer_id, const LinkSaid& said) {
    if (link_up(state, peer_id) || said.kind == LinkSaid::Kind::Ready) return std::nullopt;
    if (said.peer_left) return filled(peer_gone, "{name}", peer_name(state, peer_id));
    if (said.failed && said.failed->failure != Failure::SessionEnded && said.failed->failure != Failure::Dropped)
        return failure_text(state, peer_id, *said.failed);
    if (server_link_down(state)) return std::string(server_wait);
    if (said.failed) return failure_text(state, peer_id, *said.failed);
    if (said.session_lost) return filled(peer_waited, "{name}", peer_name(state, peer_id));
    if (said.kind == LinkSaid::Kind::Closed) return std::string(kind_texts[3]);
    return std::nullopt;
}

// The ready link: encrypted, padded while that is on, how it runs ("direct" or "relay") and the
// short fingerprint of the peer's key.
std::string secure_text(const AppState& state, std::string_view peer_id) {
    const auto& p = state.peer;
    std::string line = state.settings.e2ee_pad_messages ? std::string(secure) + " \u00b7 padded" : std::string(secure);
    if (const auto mode = p.peer_transport.find(peer_id); mode != p.peer_transport.end()) {
        if (mode->second == "direct") line += " \u00b7 direct link";
        if (mode->second == "relay") line += " \u00b7 via relay";
    }
    if (const auto key = p.peer_key_id.find(peer_id); key != p.peer_key_id.end() && !key->second.empty())
        line += " \u00b7 key " + key->second;
    return line;
}

std::optional<std::string> open_peer(const AppState& state) {
    const auto& c = state.conversations;
    if (c.selected_conversation_kind != "direct" || !c.selected_peer_user_id) return std::nullopt;
    return c.selected_peer_user_id;
}

}  // namespace

std::span<const LineText> chat_catalogue() { return chat_texts; }
std::span<const std::string_view> link_catalogue() { return link_texts; }
std::span<const std::string_view> call_catalogue() { return call_catalogue_texts; }

std::string call_text(const AppState& state, const CallLine& line) {
    const std::string_view pattern = call_texts[static_cast<std::size_t>(line.cause)];
    switch (line.cause) {
        case CallCause::PeerOffline: return filled(pattern, "{name}", line.detail);
        case CallCause::PeerGone: return filled(pattern, "{name}", peer_name(state, line.detail));
        default: return filled(pattern, "{detail}", line.detail);
    }
}

std::optional<std::string> call_line_text(const AppState& state) {
    const auto& line = state.calls.call_line;
    if (!line) return std::nullopt;
    return call_text(state, *line);
}

std::string call_band(const AppState& state) {
    const auto& calls = state.calls;
    const auto& call = calls.my_call ? calls.my_call : calls.placed_call;
    if (!call) return {};
    if (call->status == "active") {
        if (auto line = call_line_text(state)) return std::move(*line);
        return filled(on_call_with, "{name}", call->peer_display_name);
    }
    if (call->status == "ringing") return filled(call->is_caller ? calling_them : called_by, "{name}", call->peer_display_name);
    return {};
}

std::string link_text(const AppState& state, std::string_view peer_id) {
    const LinkSaid* said = said_of(state, peer_id);
    if (!said) return std::string(server_link_down(state) ? server_wait : connecting);
    if (auto trouble = link_trouble(state, peer_id, *said)) return std::move(*trouble);
    switch (said->kind) {
        case LinkSaid::Kind::Step: return step_text(state, peer_id, said->step);
        default: return std::string(kind_texts[static_cast<std::size_t>(said->kind) - 1]);
    }
}


std::string link_pill(const AppState& state) {
    const auto peer = open_peer(state);
    if (!peer) return {};
    if (link_up(state, *peer)) return secure_text(state, *peer);
    return link_text(state, *peer);
}

std::string link_warning(const AppState& state) {
    const auto peer = open_peer(state);
    if (!peer || link_up(state, *peer) || chat_text(state)) return {};
    // No link comes while the friend is away: the line says so rather than "Connecting…".
    if (!server_link_down(state)) {
        const auto* gone = api::offline_friend(std::span<const api::Friend>(state.friends.friends), *peer, util::now_millis());
        if (gone) return filled(away, "{name}", gone->nickname.empty() ? gone->display_name : gone->nickname);
    }
    return link_text(state, *peer);
}

std::string chat_text(const AppState& state, const ChatLine& line) {
    const std::string_view pattern = chat_texts[static_cast<std::size_t>(line.cause)].text;
    switch (line.cause) {
        case C::PeerOffline: return filled(pattern, "{name}", line.detail);
        // A failure of the edit's own encryption says its reason after the line.
        case C::EditNotEncrypted: return line.detail.empty() ? std::string(pattern) : std::string(pattern) + ": " + line.detail;
        case C::CallEnded: return state.calls.end_line ? call_text(state, *state.calls.end_line) : std::string();
        case C::LinkNotReady: {
            if (!said_of(state, line.detail)) return std::string(not_connected);
            return link_text(state, line.detail);
        }
        // Only what went wrong: the link's steps are the warning line's.
        case C::LinkLine: {
            const LinkSaid* said = said_of(state, line.detail);
            if (!said) return {};
            return link_trouble(state, line.detail, *said).value_or(std::string());
        }
        default: return filled(pattern, "{detail}", line.detail);
    }
}

std::optional<std::string> chat_text(const AppState& state) {
    const auto& line = state.conversations.chat_line;
    if (!line) return std::nullopt;
    std::string text = chat_text(state, *line);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace quorvane::status
