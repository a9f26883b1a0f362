#pragma once
// What the voice room's status line says: the cause a reducer sets, never the text. The texts are
// made in one place (state/room_lines.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "records/device_failure.hpp"

namespace quorvane {

enum class RoomCause : std::uint8_t {
    Connecting,         // the join holds; the room's session sets up
    Connected,          // a link carries audio
    Joining,            // the session looks for the others
    Waiting,            // in the room, no link yet
    InVoice,            // `n` links, none carrying audio yet
    LinkNotStarted,     // `detail` the media library's words
    NoMicrophoneTrack,
    OfferNotMade,       // `detail` the media library's words
    OfferNotSet,
    NoLocalOffer,
    OfferRefused,       // `detail` the backend's message
    OfferNotPublished,
    MemberSilent,       // a member's link dropped: nothing came for `n` seconds
    Full,               // the room holds `api::voice_room_max_people`
    DeviceFailed,       // the session could not start: `device` did not open
    JoinRefused,        // the join did not hold; `detail` the backend's message, or what failed
    LeaveRefused,       // the leave did not hold; `detail` as for a join
    DevicesMissing,     // no join without a microphone and a speaker: `missing`
};

struct RoomLine {
    RoomLine(RoomCause c, std::string d = {}, std::size_t count = 0) : cause(c), detail(std::move(d)), n(count) {}
    RoomCause cause;
    std::string detail;
    std::size_t n = 0;
    std::optional<api::DeviceFailure> device{};
    api::MissingDevices missing = api::MissingDevices::Both;
    bool operator==(const RoomLine&) const = default;
};

}  // namespace quorvane
