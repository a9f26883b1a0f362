/*
 * Builds the job that sends a read mark or a typing state for one conversation with the session's
 * token, handed back as an effect for the caller to run. Marking read also changes the listed
 * conversation in the state, before any answer.
 */
#include "state/read_typing_effects.hpp"

#include "state/jobs/conversations.hpp"

namespace quorvane {

Effect mark_read_effect(AppState& state, std::string conversation_id) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    for (auto& listed : state.conversations.conversations) {
        if (listed.conversation_id != conversation_id) continue;
        listed.unread = false;
        listed.mention_count = 0;
    }
    // The id is moved into the call only now, because the loop above still compares against it. An
    // id that is not listed is sent all the same.
    auto call = job::session_call(ConversationTask::MarkRead, c.client, c.session->token);
    job::with(call, "conversationId", std::move(conversation_id));
    return Effect::task(ConversationJob{std::move(call)});
}

Effect set_typing_effect(const AppState& state, std::string conversation_id, bool typing) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    auto call = job::session_call(ConversationTask::SetTyping, c.client, c.session->token);
    job::with(call, "conversationId", std::move(conversation_id));
    job::with(call, "typing", typing);
    return Effect::task(ConversationJob{std::move(call)});
}

}  // namespace quorvane
