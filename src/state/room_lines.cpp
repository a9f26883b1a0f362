// The voice room's line, and what a refused join or leave says.
#include "records/voice_room.hpp"
#include "state/app_state.hpp"
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

// The end of the range that room_catalogue walks. It has to name the last enumerator of RoomCause,
// so a cause added after it must take its place here.
constexpr RoomCause last_cause = RoomCause::DevicesMissing;
// "{n}" a count; a device's trouble has the device lines' words.
std::string_view room_pattern(RoomCause cause) {
    switch (cause) {
        case RoomCause::Connecting: return "Connecting voice\u2026";
        case RoomCause::Connected: return "Voice connected";
        case RoomCause::Joining: return "Joining voice room\u2026";
        case RoomCause::Waiting: return "In voice \u00b7 waiting for others\u2026";
        case RoomCause::InVoice: return "In voice \u00b7 {n} connection(s)";
        case RoomCause::LinkNotStarted: return "Could not start peer link: {detail}";
        case RoomCause::NoMicrophoneTrack: return "Could not attach microphone track";
        case RoomCause::OfferNotMade: return "Could not make a voice offer: {detail}";
        case RoomCause::OfferNotSet: return "Could not set local offer";
        case RoomCause::NoLocalOffer: return "Missing local description";
        case RoomCause::OfferRefused: return "Could not link with a member: {detail}";
        case RoomCause::OfferNotPublished: return "Could not publish voice offer";
        case RoomCause::MemberSilent: return "Lost contact with a member: nothing arrived for {n}";  // with the unit
        case RoomCause::Full: return "Voice room is full (max {n} people)";
        case RoomCause::DeviceFailed: return {};  // the device's line (device_text)
        case RoomCause::JoinRefused: return "Could not join voice: {detail}";
        case RoomCause::LeaveRefused: return "Could not leave voice: {detail}";
        case RoomCause::DevicesMissing: return {};  // the join's words for them (missing_devices_text)
    }
    return {};
}

}  // namespace

std::span<const std::string_view> room_catalogue() {
    // Built on the first call and kept for the rest of the run, since the returned span points
    // into it. The language makes this first construction happen once even when threads call
    // together.
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_cause>(), room_pattern);
        return all;
    }();
    return rows.views;
}

// Fills the cause's pattern from the line's fields. Which field counts depends on the cause: `n`,
// `device`, `missing` or `detail`.
std::string room_text(const RoomLine& line) {
    const std::string_view pattern = room_pattern(line.cause);
    switch (line.cause) {
        case RoomCause::InVoice: return filled(pattern, "{n}", std::to_string(line.n));
        case RoomCause::MemberSilent:
            // The unit goes in with the number, so 1 gives "nothing arrived for 1 second" and 5
            // gives "nothing arrived for 5 seconds".
            return filled(pattern, "{n}", std::to_string(line.n) + (line.n == 1 ? " second" : " seconds"));
        // The number is the room's fixed maximum; `line.n` is not read for this cause.
        case RoomCause::Full: return filled(pattern, "{n}", std::to_string(api::voice_room_max_people));
        // A line that names the cause but carries no device gives an empty text.
        case RoomCause::DeviceFailed: return line.device ? device_text(*line.device) : std::string();
        case RoomCause::DevicesMissing: return missing_devices_text(line.missing, true);
        // Takes the patterns with "{detail}" and also the plain ones such as "Voice connected",
        // which hold no placeholder to fill.
        default: return filled(pattern, "{detail}", line.detail);
    }
}

// For a refused join or leave this is the bare detail, without the "Could not join voice: " that
// room_text puts before it. Other causes read the same in both functions.
std::string room_refusal_text(const RoomLine& line) {
    const bool refused = line.cause == RoomCause::JoinRefused || line.cause == RoomCause::LeaveRefused;
    return refused ? line.detail : room_text(line);
}

std::optional<std::string> room_line_text(const AppState& state) {
    const auto& voice = state.voice;
    // The open voice channel whose join was refused says why, while the user is not in it.
    const auto& refused = voice.join_refused;
    const auto& open = state.conversations.selected_conversation_id;
    // Checked before the room's own line, so a refusal wins while its channel is open. Opening
    // another channel or getting into this one hides it, though the state still holds it, as this
    // function only reads.
    if (refused && open == refused->channel_id && voice.voice_channel_id != open) return room_text(refused->line);
    if (!voice.room_line) return std::nullopt;
    return room_text(*voice.room_line);
}

}  // namespace quorvane::status
