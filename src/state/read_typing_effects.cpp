#include "state/read_typing_effects.hpp"

namespace quorvane {

Effect mark_read_effect(const AppState& state, std::string conversation_id) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    return Effect::task(ConversationJob{job::MarkRead{c.client, c.session->token, std::move(conversation_id)}});
}

Effect set_typing_effect(const AppState& state, std::string conversation_id, bool typing) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    return Effect::task(
        ConversationJob{job::SetTyping{c.client, c.session->token, std::move(conversation_id), typing}});
}

}  // namespace quorvane
