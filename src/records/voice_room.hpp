#pragma once
// What a voice-channel session tells the reducer: a kind, and for a status what it says as a
// typed value with its number or the lower layer's words. The state makes the words. Plain
// values: no runtime, no media library.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "records/device_failure.hpp"

namespace quorvane::api {

//! The most people one voice channel holds: a full mesh of this many, so at most 11 links each.
inline constexpr std::size_t voice_room_max_people = 12;

enum class VoiceRoomEventKind : std::uint8_t {
    Connecting = 0,
    Connected = 1,  // at least one link carries audio now
    Status = 2,     // `said`: where the room is
    Ended = 3,      // the session ended by itself
    Error = 4,      // `device`: the device that did not open, so the session could not start
    RoomFull = 5,   // a member was turned away, or there was no room for this user
};

//! What a `Status` event says.
enum class VoiceRoomSaid : std::uint8_t {
    Joining,            // the session starts to look for the others
    InVoice,            // `count` links, none carrying audio (none: waiting for others)
    LinkNotStarted,     // a link could not be made; `text` the media library's words
    NoMicrophoneTrack,  // the link took no microphone track
    OfferNotMade,       // `text` the media library's words
    OfferNotSet,        // the offer could not become the local description
    NoLocalOffer,       // the local description could not be read back
    OfferRefused,       // the backend refused the offer; `text` its message
    OfferNotPublished,  // the offer did not reach the backend, or its reply named no link
    MemberSilent,       // a member's link was dropped: nothing came for `count` seconds
};

struct VoiceRoomEvent {
    VoiceRoomEventKind kind = VoiceRoomEventKind::Status;
    std::optional<std::string> text{};  // the statuses that carry another layer's words
    VoiceRoomSaid said = VoiceRoomSaid::Joining;  // Status only
    std::size_t count = 0;                        // InVoice, MemberSilent
    std::optional<DeviceFailure> device{};        // Error only
    bool operator==(const VoiceRoomEvent&) const = default;

    static VoiceRoomEvent of(VoiceRoomEventKind kind) { return {kind, std::nullopt}; }
    static VoiceRoomEvent status(VoiceRoomSaid said, std::size_t count = 0) {
        return {VoiceRoomEventKind::Status, std::nullopt, said, count};
    }
    static VoiceRoomEvent status(VoiceRoomSaid said, std::string text) {
        return {VoiceRoomEventKind::Status, std::move(text), said, 0};
    }
    static VoiceRoomEvent error(DeviceFailure device) {
        return {VoiceRoomEventKind::Error, std::nullopt, VoiceRoomSaid::Joining, 0, std::move(device)};
    }
};

inline std::uint8_t voice_room_event_kind(const VoiceRoomEvent& event) { return static_cast<std::uint8_t>(event.kind); }

}  // namespace quorvane::api
