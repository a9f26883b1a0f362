#include "tasks/crypto_effects.hpp"

// asio's coroutine frame allocator inlined here draws a false -Wmismatched-new-delete (rule 4,
// docs/toolchain.md).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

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
