#include "state/conversation_opening.hpp"

#include <array>

#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/protected_file.hpp"
#include "state/read_typing_effects.hpp"

namespace quorvane {

namespace {

constexpr std::array<std::string_view, 3> group_kinds{"channel", "group", "voice"};

// The account's X25519 identity comes with the live peer transport's identity file; until it
// exists there is no secret to open group keys with, and the group-key task cannot start.
std::expected<crypto::Key32, std::string> identity_secret_for(const AppState&) {
    return std::unexpected(std::string("no identity key on this device yet"));
}

}  // namespace

void open_conversation_view(AppState& state, OpenedConversation opened) {
    auto& c = state.conversations;
    c.selected_conversation_id = std::move(opened.id);
    c.selected_conversation_kind = std::move(opened.kind);
    c.selected_peer_user_id = std::move(opened.peer_user_id);
    c.selected_conversation_title = std::move(opened.title);
    c.messages_loading = true;
    c.messages.clear();
    c.pinned_messages.clear();
    c.chat_error.reset();
    c.typing_users.clear();
}

Effect withdraw_typing(AppState& state) {
    auto& c = state.conversations;
    const bool was_typing = std::exchange(c.typing_active, false);
    c.typing_sent_at = 0;
    if (!was_typing || !c.selected_conversation_id) return Effect::none();
    return set_typing_effect(state, *c.selected_conversation_id, false);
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
    if (!conn.client || !conn.session || !c.selected_conversation_id || !c.selected_conversation_kind)
        return Effect::none();
    if (std::ranges::find(group_kinds, *c.selected_conversation_kind) == group_kinds.end()) return Effect::none();
    auto& store = state.crypto.group_keys;
    if (!store) store = crypto::load_group_key_store(crypto::app_data_dir(), conn.session->user_id);
    if (store->get(*c.selected_conversation_id)) return Effect::none();
    auto secret = identity_secret_for(state);
    if (!secret)
        return emit_message(CryptoMsg{msg::GroupKeyFailed{"Identity for group crypto: " + secret.error()}});
    crypto::GroupKeyRequest request{conn.client, conn.session->token, *c.selected_conversation_id, *secret,
                                    crypto::VerifiedPeerStore::load(crypto::app_data_dir(), conn.session->user_id)};
    crypto::wipe(*secret);
    return Effect::task(CryptoJob{job::EnsureGroupKey{std::move(request)}});
}

}  // namespace quorvane
