// The call band, the call's end and why a screen share stopped.
#include "records/value/convex_parse.hpp"
#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

using CallFailure = api::call_event::Failed::Kind;
using Why = api::call_event::ShareStopped::Why;

// Joined in front of texts that come without it: the network error of Unreachable and the wordings
// of device failures. The patterns in call_failure_pattern spell the same words out themselves, so
// a change here has to be made there as well.
constexpr std::string_view call_failed = "Call failed: ";

// call_catalogue hands this to every_value to list the causes' patterns, so it has to stay the
// enumeration's last value when a cause is added.
constexpr CallCause last_cause = CallCause::OwnLinkDropped;
// Gives the pattern with {detail} or {name} still in it; call_text does the filling. The result is
// an owned string, not a view, because some causes are joined from pieces while running. Failed
// has an empty pattern: its words depend on the kind of failure.
std::string call_pattern(CallCause cause) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a cause left without a case. A value outside the enumeration ends at the empty return below.
    switch (cause) {
        case CallCause::Calling: return "Calling...";
        case CallCause::Connecting: return "Connecting...";
        case CallCause::Connected: return "Connected";
        case CallCause::Declined: return "Call declined";
        case CallCause::NoAnswer: return "No answer";
        case CallCause::Failed: return {};  // the failure's words
        case CallCause::DeclineRefused: return "Could not decline the call: {detail}";
        case CallCause::HangUpRefused: return "Could not hang up: {detail}";
        // Here the network error is framed as a failed call; for RequestUnreachable the same error
        // stands alone.
        case CallCause::Unreachable: return std::string(call_failed) + std::string(convex_parse::network_error);
        case CallCause::RequestUnreachable: return std::string(convex_parse::network_error);
        case CallCause::PeerOffline: return "{name} is offline \u2014 calls ring while you are both online";
        case CallCause::PeerGone:
        case CallCause::PeerGoneMidCall: return std::string(link_word(LinkWord::PeerGone));
        case CallCause::PeerDropped: return "The call ended: {name}'s connection dropped";
        case CallCause::OwnLinkDropped: return "Your connection dropped and the call ended";
    }
    return {};
}

// The bound for the failure kinds in call_catalogue, under the same rule as last_cause.
constexpr CallFailure last_failure = CallFailure::NoMicTrack;
// A failure said by a cause's words, or by a device's, has none here.
std::string_view call_failure_pattern(CallFailure kind) {
    // A kind that returns an empty pattern needs a case of its own in call_failure_text, which
    // gets its words elsewhere.
    switch (kind) {
        case CallFailure::Refused: return "Call failed: {detail}";  // the backend's answer
        case CallFailure::NoAnswer:
        case CallFailure::Unreachable: return {};  // the cause's words
        case CallFailure::ConnectionLost: return "Call failed: Connection lost";
        case CallFailure::TimedOut:
            return "Call failed: Connection timed out (ICE state: {state}, local candidates: {n}, remote: {of})";
        case CallFailure::Silent: return "Call failed: Lost contact with the other side: nothing arrived for {n}";  // with the unit
        case CallFailure::DevicesMissing:
        case CallFailure::Device: return {};  // the devices' words
        case CallFailure::NoMedia: return "Call failed: Could not start call: {detail}";
        case CallFailure::CannotStart: return "Call failed: Could not start call";
        case CallFailure::CannotJoin: return "Call failed: Could not join call";
        case CallFailure::NoTarget: return "Call failed: Missing call target";
        case CallFailure::NoCall: return "Call failed: Missing call";
        case CallFailure::NoOffer: return "Call failed: Missing call offer";
        case CallFailure::BadOffer: return "Call failed: Bad call offer";
        case CallFailure::NoMicTrack: return "Call failed: Could not attach microphone track";
    }
    return {};
}

// The card's line while the call rings, and while it runs without a word: whom it is with.
enum class BandWord : std::uint8_t { CallingThem, CalledBy, OnCallWith };
// Has to name the last BandWord, for the catalogue's sake.
constexpr BandWord last_band_word = BandWord::OnCallWith;
std::string_view band_word(BandWord word) {
    switch (word) {
        case BandWord::CallingThem: return "Calling {name}\u2026";
        case BandWord::CalledBy: return "Incoming call from {name}";
        case BandWord::OnCallWith: return "On call with {name}";
    }
    return {};
}

// The bound for share_catalogue's rows.
constexpr Why last_why = Why::SourceGone;

// The backend's answer worded as the failure it stands for: a refusal by its status and
// message, else the client's own words.
client::Failure refusal_of(const api::call_event::Failed& failure) {
    // Status 0 stands for a failure without a backend status: it becomes a Local failure carrying
    // only its text. With any other status, refusal_kind picks the kind and the text is passed
    // along twice, next to the status.
    if (failure.status == 0) return {client::Failure::Kind::Local, failure.text};
    return {client::refusal_kind(failure.status), failure.text, failure.status, failure.text};
}

// Chooses by kind how the pattern is filled. NoAnswer, Unreachable, DevicesMissing and Device have
// an empty pattern, so they must be caught before the default, which would have nothing to fill.
std::string call_failure_text(const api::call_event::Failed& failure) {
    const std::string_view pattern = call_failure_pattern(failure.kind);
    switch (failure.kind) {
        case CallFailure::Refused: return framed(pattern, refusal_of(failure));
        case CallFailure::NoAnswer: return call_pattern(CallCause::NoAnswer);
        case CallFailure::Unreachable: return call_pattern(CallCause::Unreachable);
        case CallFailure::TimedOut:
            // Filled from the inside out: {state}, then {n}, then {of}. With 3 local candidates
            // and 0 remote ones the line ends in "local candidates: 3, remote: 0)".
            return filled(filled(filled(pattern, "{state}", api::ice_state_name(failure.ice)), "{n}",
                                 std::to_string(failure.local_candidates)),
                          "{of}", std::to_string(failure.remote_candidates));
        case CallFailure::Silent:
            // The unit goes in together with the number, so that it can agree with it: 1 gives
            // "nothing arrived for 1 second", 12 gives "nothing arrived for 12 seconds".
            return filled(pattern, "{n}", std::to_string(failure.seconds) + (failure.seconds == 1 ? " second" : " seconds"));
        case CallFailure::DevicesMissing: return missing_devices_text(failure.missing, false);
        case CallFailure::Device: return std::string(call_failed) + device_text(failure.device);
        // Also serves the kinds whose pattern has no {detail}, such as NoTarget or ConnectionLost.
        default: return filled(pattern, "{detail}", failure.text);
    }
}

}  // namespace

// Kept outside the unnamed namespace because the chat line for ShareStopped uses it too. These
// texts have no placeholders and can be shown as they are.
std::string_view share_pattern(Why why) {
    switch (why) {
        case Why::NotReady: return "Screen sharing isn't ready yet. Try again in a moment.";
        case Why::NoCapture: return "Screen sharing isn't available in this build.";
        case Why::NeverOpened: return "Screen sharing couldn't start: the data channel to the peer never opened.";
        case Why::SourceGone: return "Screen sharing stopped: the selected window or screen is no longer available.";
    }
    return {};
}

// The rows are built on the first call and kept until the program ends, so the returned span stays
// valid. A static local is initialised once even if several threads call at the same time.
std::span<const std::string_view> share_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_why>(), share_pattern);
        return all;
    }();
    return rows.views;
}

// Collects the wordings that call_text and call_band start from, with their placeholders unfilled.
// The device failures have no pattern in call_failure_pattern, so two loops add their rows
// separately.
std::span<const std::string_view> call_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_cause>(), call_pattern);
        add_each(all, every_value<last_failure>(), call_failure_pattern);
        // Called with the same false as in call_failure_text, so that the rows agree with the
        // lines shown.
        for (const auto missing : every_missing_devices()) add(all, missing_devices_text(missing, false));
        for (const auto& device : every_device_failure()) add(all, std::string(call_failed).append(device_pattern(device)));
        add_each(all, every_value<last_band_word>(), band_word);
        return all;
    }();
    return rows.views;
}

// Words a line from its cause, with the state needed only to look up a peer's name. The line's
// detail means different things by cause, so a new cause has to be matched with the right case
// here.
std::string call_text(const AppState& state, const CallLine& line) {
    const std::string pattern = call_pattern(line.cause);
    switch (line.cause) {
        // Here the detail is already the name to show; in the three cases below it is the peer
        // whose name peer_name looks up.
        case CallCause::PeerOffline: return filled(pattern, "{name}", line.detail);
        case CallCause::PeerGone:
        case CallCause::PeerGoneMidCall:
        case CallCause::PeerDropped: return filled(pattern, "{name}", peer_name(state, line.detail));
        case CallCause::Failed: return call_failure_text(line.failure);
        case CallCause::DeclineRefused:
        // The reason lies in the line's refusal, not in its detail.
        case CallCause::HangUpRefused: return framed(pattern, line.refusal);
        default: return filled(pattern, "{detail}", line.detail);
    }
}

// An absent line is reported as nullopt, not as an empty string: call_band relies on this to fall
// back on "On call with {name}".
std::optional<std::string> call_line_text(const AppState& state) {
    const auto& line = state.calls.call_line;
    if (!line) return std::nullopt;
    return call_text(state, *line);
}

// An empty result means that there is nothing to show: no call, or a status other than "active"
// and "ringing".
std::string call_band(const AppState& state) {
    const auto& calls = state.calls;
    // my_call wins when both are set; placed_call counts only while my_call is empty.
    const auto& call = calls.my_call ? calls.my_call : calls.placed_call;
    if (!call) return {};
    if (call->status == "active") {
        // A running call shows its call line first, for example "Connecting...", and names the
        // peer only when there is no line.
        if (auto line = call_line_text(state)) return std::move(*line);
        return filled(band_word(BandWord::OnCallWith), "{name}", call->peer_display_name);
    }
    // While the call rings its call line is not looked at; is_caller alone decides between
    // "Calling" and "Incoming call from".
    if (call->status == "ringing")
        return filled(band_word(call->is_caller ? BandWord::CallingThem : BandWord::CalledBy), "{name}",
                      call->peer_display_name);
    return {};
}

}  // namespace quorvane::status
