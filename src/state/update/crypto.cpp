// The encryption area: group keys that a group-key task delivers, and its failures.
#include "crypto/stores/protected_file.hpp"
#include "state/update/reduce.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

Effect group_key_ready(AppState& state, msg::GroupKeyReady& m) {
    auto& store = state.crypto.group_keys;
    if (!store && state.connection.session)
        store = crypto::load_group_key_store(crypto::app_data_dir(), state.connection.session->user_id);
    if (store) store->put(m.conversation_id, m.epoch, m.key);
    crypto::wipe(m.key);
    return Effect::none();
}

Effect group_key_failed(AppState&, msg::GroupKeyFailed& m) {
    // No conversation is open in this state yet, so the failure is no group's to show: the
    // line names the open conversation's kind, empty when none.
    log::line("group key bootstrap skipped (kind=): " + m.error);
    return Effect::none();
}

}  // namespace

Effect reduce_crypto(AppState& state, CryptoMsg msg) {
    return std::visit(
        [&](auto& m) {
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, msg::GroupKeyReady>)
                return group_key_ready(state, m);
            else
                return group_key_failed(state, m);
        },
        msg);
}

}  // namespace quorvane::update
