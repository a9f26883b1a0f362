#include "media/room/room_voice.hpp"

#include "runtime/task.hpp"

namespace quorvane::media {

// Placeholder until the links land: the session reports that it could not start.
runtime::Task<void> run_room_voice(RoomVoiceSession session, VoiceRoomEventSender events) {
    (void)session;
    auto sent = events.send(api::VoiceRoomEvent::error("Voice channels are not available yet"));
    (void)co_await std::move(sent);
}

}  // namespace quorvane::media
