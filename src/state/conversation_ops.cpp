#include "state/conversation_ops.hpp"

#include <algorithm>

#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"

namespace quorvane {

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
    show_store_notices(state, unlocked->notices);
    auto publish = job::session_call(CryptoTask::PublishPublicKey, conn.client, conn.session->token);
    job::with(publish, "publicKey", std::move(unlocked->own_public_key));
    return Effect::task(CryptoJob{std::move(publish)});
}

void show_store_notices(AppState& state, const crypto::StoreNotices& notices) {
    // One operation may meet the same trouble in several stores (a locked keyring): said once.
    std::string text;
    for (std::size_t i = 0; i < notices.size(); ++i)
        if (std::find(notices.begin(), notices.begin() + static_cast<std::ptrdiff_t>(i), notices[i]) ==
            notices.begin() + static_cast<std::ptrdiff_t>(i))
            text += (text.empty() ? "" : " ") + notices[i];
    if (!text.empty()) state.set_toast(std::move(text));
}

crypto::HistoryContext history_context(const AppState& state, crypto::StoreNotices* notices) {
    crypto::HistoryContext context;
    context.notices = notices;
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
