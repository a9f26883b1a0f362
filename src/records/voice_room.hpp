#pragma once
// What a voice-channel session tells the reducer: a kind number with a text for the status and
// error kinds. Plain values: no runtime, no media library.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::api {

//! The most people one voice channel holds: a full mesh of this many, so at most 11 links each.
inline constexpr std::size_t voice_room_max_people = 12;

enum class VoiceRoomEventKind : std::uint8_t {
    Connecting = 0,
    Connected = 1,  // at least one link carries audio now
    Status = 2,     // text: the line to show
    Ended = 3,      // the session ended by itself
    Error = 4,      // text: why the session could not start
    RoomFull = 5,   // a member was turned away, or there was no room for this user
};

struct VoiceRoomEvent {
    VoiceRoomEventKind kind = VoiceRoomEventKind::Status;
    std::optional<std::string> text{};  // Status and Error only
    bool operator==(const VoiceRoomEvent&) const = default;

    static VoiceRoomEvent of(VoiceRoomEventKind kind) { return {kind, std::nullopt}; }
    static VoiceRoomEvent status(std::string text) { return {VoiceRoomEventKind::Status, std::move(text)}; }
    static VoiceRoomEvent error(std::string text) { return {VoiceRoomEventKind::Error, std::move(text)}; }
};

inline std::uint8_t voice_room_event_kind(const VoiceRoomEvent& event) { return static_cast<std::uint8_t>(event.kind); }

}  // namespace quorvane::api
