#include "tasks/crypto_effects.hpp"

namespace quorvane::tasks {

runtime::Task<StateMsg> ensure_group_key_effect(crypto::GroupKeyRequest request) {
    std::string conversation_id = request.conversation_id;
    auto pending = crypto::ensure_group_key(std::move(request));
    auto outcome = co_await std::move(pending);
    if (!outcome) co_return StateMsg{CryptoMsg{msg::GroupKeyFailed{std::move(outcome.error())}}};
    msg::GroupKeyReady ready{std::move(conversation_id), outcome->key, outcome->epoch};
    crypto::wipe(outcome->key);
    co_return StateMsg{CryptoMsg{std::move(ready)}};
}

}  // namespace quorvane::tasks
