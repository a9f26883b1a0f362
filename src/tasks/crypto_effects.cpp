#include "tasks/crypto_effects.hpp"

#include <array>

#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

namespace {

using C = job::Call<CryptoTask>;

constexpr auto rows = std::to_array<CallRow<CryptoTask>>({
    {CryptoTask::PublishPublicKey, "profile:setPublicKey",
     [](const C&, client::Outcome) -> StateMsg { return ConnectionMsg{msg::PublicKeyPublished{}}; }},
});
static_assert(rows_in_order(rows, CryptoTask::PublishPublicKey));

}  // namespace

runtime::Task<StateMsg> run_crypto_call(job::Call<CryptoTask> call) {
    const auto& row = rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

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
