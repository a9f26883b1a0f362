// The encryption area: group keys that a group-key task delivers, and its failures; the open
// conversation is decrypted again when its key arrives.
#include "crypto/group_key_use.hpp"
#include "crypto/stores/protected_file.hpp"
#include "state/conversation_ops.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/reduce.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

Effect group_key_ready(AppState& state, msg::GroupKeyReady& m) {
    auto& store = state.crypto.group_keys;
    if (!store && state.connection.session)
        store = crypto::load_group_key_store(crypto::app_data_dir(), state.connection.session->user_id);
    if (store) {
        auto saved = store->put(m.conversation_id, m.epoch, m.key);
        crypto::StoreNotices notices;
        if (store->notice) notices.push_back(*std::exchange(store->notice, std::nullopt));
        if (!saved) notices.push_back("Could not save the group key: " + saved.error());
        show_store_notices(state, notices);
    }
    crypto::wipe(m.key);
    return group_key_arrived(state, m.conversation_id);
}

Effect key_failed(AppState& state, msg::GroupKeyFailed& m) {
    // An open group, channel or voice conversation without its key shows the failure. With
    // another kind open, or one whose key is held (a failure that came after the user moved on
    // from another conversation), it is only a diagnostic line.
    const auto& kind = state.conversations.selected_conversation_kind;
    const auto& id = state.conversations.selected_conversation_id;
    const auto& store = state.crypto.group_keys;
    const bool held = id && store && store->get(*id);
    if (kind && crypto::group_keyed_kind(*kind) && !held) {
        group_key_failed(state, m.error);
        return Effect::none();
    }
    log::line("group key bootstrap skipped (kind=" + kind.value_or("") + "): " + m.error);
    return Effect::none();
}

}  // namespace

Effect reduce_crypto(AppState& state, CryptoMsg msg) {
    return std::visit(
        [&](auto& m) {
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, msg::GroupKeyReady>)
                return group_key_ready(state, m);
            else
                return key_failed(state, m);
        },
        msg);
}

}  // namespace quorvane::update
