#include "state/status_lines.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/rules/presence.hpp"
#include "records/voice_room.hpp"
#include "records/value/convex_parse.hpp"
#include "state/rules/auth_form.hpp"
#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/update/outbox.hpp"

namespace quorvane::status {

namespace {

using C = ChatCause;

// One row per cause, in the enum's order; "{detail}" is replaced by the cause's detail.
constexpr std::array<LineText, 42> chat_texts{{
    {C::SendFailed, "Could not send the message: {detail}"},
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
    {C::ShareStopped, ""},  // why the share stopped (share_texts)
    {C::StreamAudioMuted, "Peer muted your stream audio"},
    {C::RoomFailed, ""},  // the room's failure (room_text)
    {C::CallEnded, ""},     // the call's end line (call_text)
    {C::LinkNotReady, ""},  // as LinkLine, also while the link sets up
    {C::CopyNotTaken, "Saved here; the server did not take it yet \u2014 it is tried again"},
    {C::PageFailed, "Could not load the messages: {detail}"},
    {C::EditFailed, "Could not edit the message: {detail}"},
    {C::DeleteFailed, "Could not delete the message: {detail}"},
    {C::PurgeFailed, "Could not delete the message for good: {detail}"},
    {C::ReportFailed, "Could not report the message: {detail}"},
    {C::ReactionFailed, "Could not change the reaction: {detail}"},
    {C::DirectNotOpened, "Could not open the conversation: {detail}"},
    {C::SupportNotOpened, "Could not open the support chat: {detail}"},
    {C::MuteFailed, "Could not mute the channel: {detail}"},
    {C::UnmuteFailed, "Could not unmute the channel: {detail}"},
    {C::HistorySettingFailed, "Could not change this chat's history setting: {detail}"},
    {C::CopyNotSealed, "Sent, but its copy for the server's history could not be encrypted"},
    {C::CopyPeerHasNoKey, crypto::peer_has_no_key},
    {C::OwnKeyUnreadable, "Key for secure links: {detail}"},
    {C::VoiceNoteDevice, ""},  // the recorder's line (voice_note_texts)
    {C::KeyNew, "{name}'s security key changed (a new computer or a reinstall): compare the safety code again"},
    {C::KeyElsewhere,
     "Direct messages now go to this account's other computer, signed in later; sign in again here to take them back"},
}};

// Why the open conversation's page did not come, in `PageFailure`'s order.
constexpr std::array<std::string_view, 5> page_failure_texts{
    "the server did not answer in time",
    "the server refused them",
    "the server's answer was too large to read",
    "the server's answer could not be read",
    "they could not be asked for",
};
static_assert(page_failure_texts.size() == static_cast<std::size_t>(PageFailure::NotAsked) + 1);

// An outbox entry's row: waiting, then refused ("{detail}": the backend's words).
constexpr std::array<std::string_view, 2> outbox_mark_texts{
    "Saved here, not on the server yet",
    "Not stored: the server said \u201c{detail}\u201d",
};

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
constexpr std::string_view server_wait_short = "Reconnecting\u2026";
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
constexpr std::array<std::string_view, 9> failure_texts{
    "Could not set up the secure link",
    crypto::security_key_changed,
    "The other side's offer could not be read",
    "",  // Dropped
    "",  // SessionEnded
    "Key for secure links: {detail}",
    server_wait,
    "Could not offer the link: {detail}",
    "The relay's certificate is not trusted \u2014 check the relay address and your network",  // as the server's
};
static_assert(failure_texts.size() == static_cast<std::size_t>(Failure::RelayUntrusted) + 1);

constexpr std::array<std::string_view, 4> kind_texts{
    "Secure channel ready", "New key: compare the safety code", "Connecting to compare the new key\u2026",
    "Secure channel closed"};

constexpr std::string_view secure = "End-to-end encrypted";
constexpr std::string_view secure_how = "End-to-end encrypted \u00b7 {detail}";  // padded, how it runs, the key
constexpr std::string_view away = "{name} is offline \u2014 messages go while you are both online";
constexpr std::string_view unchecked = "{name} has not checked your new key yet: compare safety codes";
// How long a link with a new key waits for the friend before the line says why.
constexpr auto unchecked_after = std::chrono::seconds(10);

constexpr auto link_texts = [] {
    std::array<std::string_view, 31> all{};
    std::size_t i = 0;
    for (auto t : step_texts)
        if (!t.empty()) all[i++] = t;
    for (auto t : failure_texts)
        if (!t.empty()) all[i++] = t;
    for (auto t : kind_texts) all[i++] = t;
    for (auto t : {std::string_view(connecting_again), server_wait, peer_waited, peer_gone, dropped, not_connected,
                   connecting, secure, secure_how, away, unchecked})
        all[i++] = t;
    return all;
}();

// One row per call cause, in the enum's order.
constexpr std::array<std::string_view, 15> call_texts{
    "Calling...",
    "Connecting...",
    "Connected",
    "Call declined",
    "No answer",
    "",  // Failed: the failure's row
    "Could not decline the call: {detail}",
    "Could not hang up: {detail}",
    "Call failed: Network error \u2014 check your connection and try again",
    "Network error \u2014 check your connection and try again",
    "{name} is offline \u2014 calls ring while you are both online",
    peer_gone,
    peer_gone,
    "The call ended: {name}'s connection dropped",
    "Your connection dropped and the call ended",
};
static_assert(call_texts.size() == static_cast<std::size_t>(CallCause::OwnLinkDropped) + 1);

using CallFailure = api::call_event::Failed::Kind;

// One row per failure of a session, in the enum's order; the rows said elsewhere are empty.
constexpr std::array<std::string_view, 16> call_failure_texts{
    "Call failed: {detail}",  // the backend's answer
    "",                       // NoAnswer: the cause's row
    "",                       // Unreachable: the cause's row
    "Call failed: Connection lost",
    "Call failed: Connection timed out (ICE state: {state}, local candidates: {n}, remote: {of})",
    "Call failed: Lost contact with the other side: nothing arrived for {n} seconds",
    "",  // DevicesMissing: the missing devices' row
    "",  // Device: "Call failed: " and the device's row
    "Call failed: Could not start call: {detail}",
    "Call failed: Could not start call",
    "Call failed: Could not join call",
    "Call failed: Missing call target",
    "Call failed: Missing call",
    "Call failed: Missing call offer",
    "Call failed: Bad call offer",
    "Call failed: Could not attach microphone track",
};
static_assert(call_failure_texts.size() == static_cast<std::size_t>(CallFailure::NoMicTrack) + 1);
constexpr std::string_view silent_a_second = "Call failed: Lost contact with the other side: nothing arrived for 1 second";
constexpr std::string_view call_failed = "Call failed: ";

// Missing devices, in the enum's order: what a call says before it starts, and a voice room's join.
constexpr std::array<std::string_view, 3> missing_call_texts{
    "No microphone found. Plug one in or pick another input in Settings, then call again.",
    "No speaker or headphones found. Plug them in or pick another output in Settings, then call again.",
    "No microphone or speaker found. Plug one in or check your sound settings, then call again.",
};
constexpr std::array<std::string_view, 3> missing_room_texts{
    "No microphone found. Plug one in or pick another input in Settings, then join again.",
    "No speaker or headphones found. Plug them in or pick another output in Settings, then join again.",
    "No microphone or speaker found. Plug one in or check your sound settings, then join again.",
};
static_assert(missing_call_texts.size() == static_cast<std::size_t>(api::MissingDevices::Both) + 1);

// A stream that did not open: one row per kind, in the enum's order, the microphone's then the
// speaker's. "{detail}" is the sample format's name or the sound server's words.
constexpr std::size_t device_kinds = static_cast<std::size_t>(api::DeviceFailure::Kind::CannotStart) + 1;
constexpr std::array<std::string_view, 2 * device_kinds> device_texts{
    "No microphone found. Plug one in or pick a different input in Settings.",
    "Could not read microphone configuration.",
    "Microphone sample format {detail} is not supported.",
    "The microphone stream did not respond in time.",
    "Could not open the microphone: {detail}. Check the microphone in your sound server's settings (PulseAudio or PipeWire).",
    "Could not start the microphone: {detail}",
    "No speaker/headphones found. Check that your sound server (PulseAudio or PipeWire) is running and has an output.",
    "Could not read speaker configuration.",
    "Speaker sample format {detail} is not supported.",
    "The speaker stream did not respond in time.",
    "Could not open the speaker: {detail}.",
    "Could not start the speaker: {detail}",
};

// A voice note's microphone that did not open, one row per kind in the enum's order: the
// recorder says it in words of its own, shorter than a call's.
constexpr std::array<std::string_view, device_kinds> voice_note_texts{
    "No microphone found.",
    "Could not read microphone configuration: {detail}",
    "Microphone sample format {detail} is not supported.",
    "Microphone did not start in time.",
    "Could not open microphone: {detail}",
    "Could not start microphone stream: {detail}",
};

std::string_view device_row(const api::DeviceFailure& failure) {
    const std::size_t side = failure.device == api::DeviceFailure::Device::Microphone ? 0 : device_kinds;
    return device_texts[side + static_cast<std::size_t>(failure.kind)];
}

// A row and the text before it, joined at compile time for a catalogue.
struct JoinedRow {
    std::array<char, 160> chars{};
    std::size_t size = 0;
    constexpr std::string_view text() const { return {chars.data(), size}; }
};
constexpr JoinedRow joined(std::string_view head, std::string_view row) {
    JoinedRow out;
    for (char c : head) out.chars[out.size++] = c;
    for (char c : row) out.chars[out.size++] = c;
    return out;
}
constexpr auto call_device_rows = [] {
    std::array<JoinedRow, device_texts.size()> all{};
    for (std::size_t i = 0; i < device_texts.size(); ++i) all[i] = joined(call_failed, device_texts[i]);
    return all;
}();

// The card's line while the call rings: whom it is with, from the backend's record.
constexpr std::string_view calling_them = "Calling {name}\u2026";
constexpr std::string_view called_by = "Incoming call from {name}";
constexpr std::string_view on_call_with = "On call with {name}";

constexpr auto call_catalogue_texts = [] {
    std::array<std::string_view, call_texts.size() + call_failure_texts.size() + 1 + missing_call_texts.size() +
                                     call_device_rows.size() + 3>
        all{};
    std::size_t i = 0;
    for (auto t : call_texts)
        if (!t.empty()) all[i++] = t;
    for (auto t : call_failure_texts)
        if (!t.empty()) all[i++] = t;
    all[i++] = silent_a_second;
    for (auto t : missing_call_texts) all[i++] = t;
    for (const auto& row : call_device_rows) all[i++] = row.text();
    for (auto t : {calling_them, called_by, on_call_with}) all[i++] = t;
    return std::pair{all, i};
}();

constexpr auto device_catalogue_texts = [] {
    std::array<std::string_view, device_texts.size() + missing_room_texts.size()> all{};
    std::size_t i = 0;
    for (auto t : device_texts) all[i++] = t;
    for (auto t : missing_room_texts) all[i++] = t;
    return all;
}();

std::string call_failure_text(const api::call_event::Failed& failure) {
    const std::string_view pattern = call_failure_texts[static_cast<std::size_t>(failure.kind)];
    switch (failure.kind) {
        case CallFailure::NoAnswer: return std::string(call_texts[static_cast<std::size_t>(CallCause::NoAnswer)]);
        case CallFailure::Unreachable: return std::string(call_texts[static_cast<std::size_t>(CallCause::Unreachable)]);
        case CallFailure::TimedOut:
            return filled(filled(filled(pattern, "{state}", api::ice_state_name(failure.ice)), "{n}",
                                 std::to_string(failure.local_candidates)),
                          "{of}", std::to_string(failure.remote_candidates));
        case CallFailure::Silent:
            if (failure.seconds == 1) return std::string(silent_a_second);
            return filled(pattern, "{n}", std::to_string(failure.seconds));
        case CallFailure::DevicesMissing: return missing_devices_text(failure.missing, false);
        case CallFailure::Device: return std::string(call_failed) + device_text(failure.device);
        default: return filled(pattern, "{detail}", failure.text);
    }
}
// Why a share stopped, in the enum's order.
constexpr std::array<std::string_view, 4> share_texts{
    "Screen sharing isn't ready yet. Try again in a moment.",
    "Screen sharing isn't available in this build.",
    "Screen sharing couldn't start: the data channel to the peer never opened.",
    "Screen sharing stopped: the selected window or screen is no longer available.",
};
static_assert(share_texts.size() == static_cast<std::size_t>(api::call_event::ShareStopped::Why::SourceGone) + 1);

// One row per room cause, in the enum's order; "{n}" a count.
constexpr std::array<std::string_view, 18> room_texts{
    "Connecting voice\u2026",
    "Voice connected",
    "Joining voice room\u2026",
    "In voice \u00b7 waiting for others\u2026",
    "In voice \u00b7 {n} connection(s)",
    "Could not start peer link: {detail}",
    "Could not attach microphone track",
    "Could not make a voice offer: {detail}",
    "Could not set local offer",
    "Missing local description",
    "Could not link with a member: {detail}",
    "Could not publish voice offer",
    "Lost contact with a member: nothing arrived for {n}",  // the seconds, with their unit
    "Voice room is full (max {n} people)",
    "",  // DeviceFailed: the device's line (device_text)
    "Could not join voice: {detail}",
    "Could not leave voice: {detail}",
    "",  // DevicesMissing: the join's words for them (missing_devices_text)
};
static_assert(room_texts.size() == static_cast<std::size_t>(RoomCause::DevicesMissing) + 1);

// One row per server line, in the enum's order.
constexpr std::array<std::string_view, 6> server_texts{
    "Connecting to server...", "Connected to server", "Cannot reach the server", server_wait_short,
    "Already connected",       "Could not restore your sign-in \u2014 press Retry",
};
static_assert(server_texts.size() == static_cast<std::size_t>(ConnectionState::Line::RestoreFailed) + 1);
constexpr std::string_view unreachable_at = "Cannot reach the server at {address}";
constexpr std::string_view unreachable_advice = " \u2014 check that it is running and try again";
constexpr JoinedRow unreachable_with_advice = joined(unreachable_at, unreachable_advice);
constexpr JoinedRow unreachable_with_hint = joined(unreachable_at, ". {detail}");

constexpr auto server_catalogue_texts = [] {
    std::array<std::string_view, server_texts.size() + 4> all{};
    std::size_t i = 0;
    for (auto t : server_texts) all[i++] = t;
    for (auto t : {unreachable_with_advice.text(), unreachable_with_hint.text(), convex_parse::network_error,
                   convex_parse::certificate_untrusted})
        all[i++] = t;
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
    return f != friends.end() && !state.connection.link_lost && api::is_online(*f, state.now.wall_ms);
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
std::span<const std::string_view> call_catalogue() {
    return std::span(call_catalogue_texts.first).first(call_catalogue_texts.second);
}
std::span<const std::string_view> device_catalogue() { return device_catalogue_texts; }

std::string missing_devices_text(api::MissingDevices missing, bool for_room) {
    return std::string((for_room ? missing_room_texts : missing_call_texts)[static_cast<std::size_t>(missing)]);
}

std::string device_text(const api::DeviceFailure& failure) { return filled(device_row(failure), "{detail}", failure.detail); }
std::string voice_note_text(const api::DeviceFailure& failure) {
    return filled(voice_note_texts[static_cast<std::size_t>(failure.kind)], "{detail}", failure.detail);
}
std::span<const std::string_view> voice_note_catalogue() { return voice_note_texts; }
std::span<const std::string_view> room_catalogue() { return room_texts; }
std::span<const std::string_view> share_catalogue() { return share_texts; }

std::map<std::string, OutboxMark, std::less<>> outbox_marks(const AppState& state) {
    const auto& c = state.conversations;
    std::map<std::string, OutboxMark, std::less<>> out;
    for (const auto& e : c.outbox) {
        if (e.refusal)
            out.emplace(e.id, OutboxMark{filled(outbox_mark_texts[1], "{detail}", *e.refusal), true});
        else if (!c.outbox_untried.contains(e.id))
            out.emplace(e.id, OutboxMark{std::string(outbox_mark_texts[0])});
    }
    return out;
}

std::string room_text(const RoomLine& line) {
    const std::string_view pattern = room_texts[static_cast<std::size_t>(line.cause)];
    switch (line.cause) {
        case RoomCause::InVoice: return filled(pattern, "{n}", std::to_string(line.n));
        case RoomCause::MemberSilent:
            return filled(pattern, "{n}", std::to_string(line.n) + (line.n == 1 ? " second" : " seconds"));
        case RoomCause::Full: return filled(pattern, "{n}", std::to_string(api::voice_room_max_people));
        case RoomCause::DeviceFailed: return line.device ? device_text(*line.device) : std::string();
        case RoomCause::DevicesMissing: return missing_devices_text(line.missing, true);
        default: return filled(pattern, "{detail}", line.detail);
    }
}

std::string room_refusal_text(const RoomLine& line) {
    const bool refused = line.cause == RoomCause::JoinRefused || line.cause == RoomCause::LeaveRefused;
    return refused ? line.detail : room_text(line);
}

std::optional<std::string> room_line_text(const AppState& state) {
    const auto& voice = state.voice;
    // The open voice channel whose join was refused says why, while the user is not in it.
    const auto& refused = voice.join_refused;
    const auto& open = state.conversations.selected_conversation_id;
    if (refused && open == refused->channel_id && voice.voice_channel_id != open) return room_text(refused->line);
    if (!voice.room_line) return std::nullopt;
    return room_text(*voice.room_line);
}

std::span<const std::string_view> server_catalogue() { return server_catalogue_texts; }

std::string server_text(const AppState& state) {
    return std::string(server_texts[static_cast<std::size_t>(state.connection.line)]);
}

std::optional<std::string> auth_text(const AppState& state) {
    const auto& line = state.auth.auth_error;
    if (!line) return std::nullopt;
    const auto& c = state.connection;
    switch (line->cause) {
        case AuthCause::Said:
        case AuthCause::SavedSignIn: return line->detail;
        case AuthCause::Failed: return failure_detail(line->failure);
        case AuthCause::StillConnecting: return std::string(auth_form::still_connecting);
        case AuthCause::NetworkError: return std::string(convex_parse::network_error);
        case AuthCause::Untrusted: return std::string(convex_parse::certificate_untrusted);
        case AuthCause::Unreachable: break;
    }
    // The address tried, and where it is set when the built-in one is in use.
    std::string text = filled(unreachable_at, "{address}", c.api_url);
    if (c.address_hint) return text + ". " + *c.address_hint;
    return text + std::string(unreachable_advice);
}

std::string call_text(const AppState& state, const CallLine& line) {
    const std::string_view pattern = call_texts[static_cast<std::size_t>(line.cause)];
    switch (line.cause) {
        case CallCause::PeerOffline: return filled(pattern, "{name}", line.detail);
        case CallCause::PeerGone:
        case CallCause::PeerGoneMidCall:
        case CallCause::PeerDropped: return filled(pattern, "{name}", peer_name(state, line.detail));
        case CallCause::Failed: return call_failure_text(line.failure);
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

namespace {

// This sign-in brought the account a new key, and the friend, online, has not linked with it
// for a while: a friend who verified the key before takes none until they compare the new one
// (one who did not follows the new key within seconds).
bool key_unchecked(const AppState& state, std::string_view peer_id, const LinkSaid* said) {
    if (!state.crypto.key_new || link_up(state, peer_id) || !said_online(state, peer_id)) return false;
    if (said && (said->kind == LinkSaid::Kind::KeyReview || said->kind == LinkSaid::Kind::ComparingKey)) return false;
    const auto& started = state.peer.link_started_at;
    const auto at = started.find(peer_id);
    return at != started.end() && state.now.mono - at->second >= unchecked_after;
}

}  // namespace

std::string link_text(const AppState& state, std::string_view peer_id) {
    const LinkSaid* said = said_of(state, peer_id);
    if (key_unchecked(state, peer_id, said)) return filled(unchecked, "{name}", peer_name(state, peer_id));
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
        const auto* gone = api::offline_friend(std::span<const api::Friend>(state.friends.friends), *peer, state.now.wall_ms);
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
        case C::RoomFailed: return state.voice.room_failure ? room_text(*state.voice.room_failure) : std::string();
        case C::VoiceNoteDevice: return voice_note_text(line.device);
        case C::KeyNew: return filled(pattern, "{name}", peer_name(state, line.detail));
        case C::PageFailed: return filled(pattern, "{detail}", page_failure_texts[static_cast<std::size_t>(line.page)]);
        case C::ShareStopped: {
            const auto& why = state.calls.share.stopped_why;
            return why ? std::string(share_texts[static_cast<std::size_t>(*why)]) : std::string();
        }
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
    // A friend's new key is said over what their link says, until the user compares the code.
    const bool link_said = !line || line->cause == C::LinkLine || line->cause == C::LinkNotReady;
    if (const auto peer = open_peer(state); peer && link_said) {
        if (state.crypto.key_elsewhere) return chat_text(state, ChatLine{C::KeyElsewhere});
        if (state.peer.key_news.contains(*peer)) return chat_text(state, ChatLine{C::KeyNew, *peer});
    }
    if (!line) return std::nullopt;
    std::string text = chat_text(state, *line);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace quorvane::status
