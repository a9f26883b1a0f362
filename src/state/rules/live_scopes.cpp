/*
 * Picks the voice room to show; a joined channel comes first, so opening another conversation
 * during a call does not change the room.
 */
#include "state/rules/live_scopes.hpp"

namespace quorvane::rules {

std::optional<std::string> voice_room_id(const AppState& state) {
    if (state.voice.voice_channel_id) return state.voice.voice_channel_id;
    const auto& c = state.conversations;
    const bool room = c.selected_conversation_kind == "voice" || c.selected_conversation_kind == "group";
    if (room && c.selected_conversation_id) return c.selected_conversation_id;
    return std::nullopt;
}

}  // namespace quorvane::rules
