/*
 * Resets the view's state when a conversation is opened or closed, and builds the effects that go
 * with a switch. Opening and closing only change state; the other functions return an effect for
 * the caller to run, or none when something they need is missing. They take the conversation from
 * the selected id, so order matters: withdraw_typing has to run before open_conversation_view
 * replaces that id, and the history and group key effects after it.
 */
#include "state/conversation_opening.hpp"

#include <array>

#include "state/jobs/conversations.hpp"
#include "state/jobs/crypto.hpp"
#include "state/read_typing_effects.hpp"

namespace quorvane {

namespace {

// The kinds that use a group key. For any other kind, "direct" included, group_key_effect does
// nothing.
constexpr std::array<std::string_view, 3> group_kinds{"channel", "group", "voice"};

}  // namespace

void open_conversation_view(AppState& state, OpenedConversation opened) {
    auto& c = state.conversations;
    c.selected_conversation_id = std::move(opened.id);
    c.selected_conversation_kind = std::move(opened.kind);
    c.selected_peer_user_id = std::move(opened.peer_user_id);
    c.selected_conversation_title = std::move(opened.title);
    // Set along with emptying the list, so that the empty page can be told from a conversation
    // without messages.
    c.messages_loading = true;
    c.page_failed = false;
    c.messages.clear();
    forget_older_pages(c);
    c.delivered_page.reset();
    c.waiting_page.reset();
    c.waiting_pins = 0;
    c.pinned_messages.clear();
    c.chat_line.reset();
    c.typing_users.clear();
    c.typing_gone.clear();
    // Nothing of the previous conversation's composer or menus carries over.
    c.conversation_overlay_open = false;
    // An edit or a waiting send belongs to the conversation it was begun in; kept, it would meet
    // the new conversation's id.
    c.editing_message_id.reset();
    c.send_awaiting_key.reset();
    state.peer.comparing_code.reset();
    c.clear_chat_confirm = false;
    c.clearing_chat = false;
    c.composer_text.clear();
    c.mention_suggestions.clear();
    c.composer_attachment.reset();
    c.reply_target.reset();
}

void close_conversation_view(ConversationsState& c) {
    c.selected_conversation_id.reset();
    c.selected_conversation_kind.reset();
    c.selected_conversation_title.reset();
    c.messages.clear();
    forget_older_pages(c);
    c.pinned_messages.clear();
    c.conversation_overlay_open = false;
}

Effect withdraw_typing(AppState& state) {
    auto& c = state.conversations;
    // Reads and clears the flag in one step, so a second call finds it off and sends nothing.
    const bool was_typing = std::exchange(c.typing_active, false);
    c.typing_sent_at.reset();
    if (!was_typing || !c.selected_conversation_id) return Effect::none();
    return set_typing_effect(state, *c.selected_conversation_id, false);
}

Effect conversation_store_effect(const AppState& state) {
    const auto& conn = state.connection;
    const auto& id = state.conversations.selected_conversation_id;
    if (!conn.client || !conn.session || !id) return Effect::none();
    auto call = job::session_call(ConversationTask::LoadConversationStore, conn.client, conn.session->token);
    job::with(call, "conversationId", *id);
    return Effect::task(ConversationJob{std::move(call)});
}

Effect group_key_effect(AppState& state) {
    const auto& conn = state.connection;
    const auto& c = state.conversations;
    if (!conn.client || !conn.session || !c.selected_conversation_id || !c.selected_conversation_kind)
        return Effect::none();
    // A kind without a group key ends here, whether or not the vault is loaded.
    if (std::ranges::find(group_kinds, *c.selected_conversation_kind) == group_kinds.end()) return Effect::none();
    // Until the vault is loaded it is unknown whether the key is held: its arrival asks then.
    if (!state.crypto.vault_loaded) return Effect::none();
    const auto& store = state.crypto.group_keys;
    if (store && store->get(*c.selected_conversation_id)) return Effect::none();
    // The task loads the account's X25519 identity, which opens the group key sealed to it.
    crypto::GroupKeyRequest request{conn.client, conn.session->token, *c.selected_conversation_id, {},
                                    state.crypto.verified_peers};
    return Effect::task(CryptoJob{job::EnsureGroupKey{std::move(request), state.local, conn.session->user_id}});
}

}  // namespace quorvane
