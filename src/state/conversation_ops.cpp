#include "state/conversation_ops.hpp"

#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "state/read_typing_effects.hpp"

namespace quorvane {

namespace {
bool is_group_keyed(const std::optional<std::string>& kind) {
    return kind == "channel" || kind == "group" || kind == "voice";
}
}  // namespace

Effect withdraw_typing(AppState& state) {
    auto& c = state.conversations;
    if (!c.typing_active) return Effect::none();
    c.typing_active = false;
    c.typing_sent_at.reset();
    if (!c.selected_conversation_id) return Effect::none();
    return set_typing_effect(state, *c.selected_conversation_id, false);
}

Effect open_conversation(AppState& state, Opening o) {
    Effect withdraw = withdraw_typing(state);
    auto& c = state.conversations;
    state.servers.selected_server_id.reset();
    c.selected_conversation_id = std::move(o.conversation_id);
    c.selected_conversation_kind = std::move(o.kind);
    c.selected_peer_user_id = std::move(o.peer_user_id);
    c.selected_conversation_title = std::move(o.title);
    if (o.loading) c.messages_loading = true;
    c.messages.clear();
    c.delivered_messages.clear();
    c.pinned_messages.clear();
    c.conversation_overlay_open = false;
    c.chat_error.reset();
    c.editing_message_id.reset();
    c.clear_chat_confirm = false;
    c.clearing_chat = false;
    c.composer_text.clear();
    c.mention_suggestions.clear();
    c.composer_attachment.reset();
    c.reply_target.reset();
    c.typing_users.clear();
    return withdraw;
}

Effect conversation_store_effect(const AppState& state) {
    const auto& conn = state.connection;
    const auto& id = state.conversations.selected_conversation_id;
    if (!conn.client || !conn.session || !id) return Effect::none();
    return Effect::task(ConversationJob{job::LoadConversationStore{conn.client, conn.session->token, *id}});
}

Effect group_key_effect(AppState& state) {
    const auto& conn = state.connection;
    const auto& c = state.conversations;
    if (!conn.client || !conn.session || !c.selected_conversation_id) return Effect::none();
    if (!is_group_keyed(c.selected_conversation_kind)) return Effect::none();
    const auto data_dir = crypto::app_data_dir();
    auto& store = state.crypto.group_keys;
    if (!store) store = crypto::load_group_key_store(data_dir, conn.session->user_id);
    if (store->get(*c.selected_conversation_id)) return Effect::none();
    auto identity = crypto::load_or_create_identity(data_dir, conn.session->user_id);
    if (!identity) {
        return emit_message(CryptoMsg{msg::GroupKeyFailed{"Identity for group crypto: " + identity.error()}});
    }
    crypto::GroupKeyRequest request{conn.client, conn.session->token, *c.selected_conversation_id, identity->secret,
                                    state.crypto.verified_peers};
    crypto::wipe(identity->secret);
    return Effect::task(CryptoJob{job::EnsureGroupKey{std::move(request)}});
}

Effect unlock_local_history_vault(AppState& state) {
    const auto& conn = state.connection;
    if (!conn.client || !conn.session) return Effect::none();
    const auto data_dir = crypto::app_data_dir();
    auto unlocked = crypto::unlock_local_history_vault(data_dir, conn.session->user_id, crypto::identity_loader(data_dir));
    if (!unlocked) {
        state.conversations.chat_error = std::move(unlocked.error());
        return Effect::none();
    }
    state.crypto.own_public_key = unlocked->own_public_key;
    state.crypto.verified_peers = std::move(unlocked->verified_peers);
    return Effect::task(CryptoJob{job::PublishPublicKey{conn.client, conn.session->token, std::move(unlocked->own_public_key)}});
}

crypto::HistoryContext history_context(const AppState& state) {
    crypto::HistoryContext context;
    context.data_dir = crypto::app_data_dir();
    if (state.connection.session) context.my_user_id = state.connection.session->user_id;
    const auto& c = state.conversations;
    context.conversation_id = c.selected_conversation_id;
    context.conversation_kind = c.selected_conversation_kind;
    context.peer_user_id = c.selected_peer_user_id;
    context.friends = state.friends.friends;
    context.group_keys = state.crypto.group_keys ? &*state.crypto.group_keys : nullptr;
    context.verified_peers = &state.crypto.verified_peers;
    context.pad_messages = state.settings.e2ee_pad_messages;
    context.load_identity = crypto::identity_loader(context.data_dir);
    return context;
}

std::vector<std::string> own_mention_names(const AppState& state) {
    const auto& session = state.connection.session;
    if (!session) return {};
    return {session->display_name, session->username};
}

Effect notify_effect(const AppState& state, std::string summary, std::string body) {
    const bool dnd = state.connection.session && state.connection.session->presence_status == "dnd";
    return Effect::task(MessageJob{job::Notify{std::move(summary), std::move(body), !dnd}});
}

}  // namespace quorvane
