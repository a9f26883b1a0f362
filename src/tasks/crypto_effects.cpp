/*
 * Obtains a conversation's group key and publishes the account's public key, each ending in a
 * state message. ensure_group_key_job queues the identity's load on the folder's disk queue, and
 * with_identity waits for it, puts the secret into the request and goes on to
 * ensure_group_key_effect. The publication is a plain table call and takes no part in that chain.
 */
#include "tasks/crypto_effects.hpp"

#include <array>

#include "crypto/primitives.hpp"
#include "crypto/stores/identity_file.hpp"
#include "tasks/disk_work.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

namespace {

using Identity = std::expected<crypto::IdentityKeys, std::string>;

// A failed load ends here, before any group key is asked for, with a prefix that tells it from a
// failure of the key exchange itself.
runtime::Task<StateMsg> with_identity(runtime::Task<Identity> loading, crypto::GroupKeyRequest request) {
    Identity identity = co_await std::move(loading);
    if (!identity) co_return StateMsg{CryptoMsg{msg::GroupKeyFailed{"Identity for group crypto: " + identity.error()}}};
    request.identity_secret = identity->secret;
    // The wipe must follow the assignment above, or the request would carry a wiped secret.
    crypto::wipe(identity->secret);
    auto pending = ensure_group_key_effect(std::move(request));
    StateMsg done = co_await std::move(pending);
    co_return done;
}

using CryptoCall = job::Call<CryptoTask>;

constexpr auto crypto_rows = std::to_array<CallRow<CryptoTask>>({
    {CryptoTask::PublishPublicKey, "profile:setPublicKey",
     [](const CryptoCall&, client::Outcome outcome) -> StateMsg {
         // True when failure_in finds nothing; the reason for a failure is dropped.
         return ConnectionMsg{msg::PublicKeyPublished{!failure_in(outcome)}};
     }},
});
static_assert(rows_in_order(crypto_rows, CryptoTask::PublishPublicKey));

}  // namespace

runtime::Task<StateMsg> run_crypto_call(job::Call<CryptoTask> call) {
    const auto& row = crypto_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> ensure_group_key_effect(crypto::GroupKeyRequest request) {
    // Kept aside because the request is moved away on the next line and GroupKeyReady still needs
    // the id.
    std::string conversation_id = request.conversation_id;
    auto pending = crypto::ensure_group_key(std::move(request));
    auto outcome = co_await std::move(pending);
    if (!outcome) co_return StateMsg{CryptoMsg{msg::GroupKeyFailed{std::move(outcome.error())}}};
    msg::GroupKeyReady ready{std::move(conversation_id), outcome->key, outcome->epoch};
    // Only after the message has taken the key; wiping earlier would hand out a wiped one.
    crypto::wipe(outcome->key);
    co_return StateMsg{CryptoMsg{std::move(ready)}};
}

// Deliberately not a coroutine: on_disk queues the load during this call, so it keeps its place
// among the folder's work even if the returned task starts later.
runtime::Task<StateMsg> ensure_group_key_job(job::EnsureGroupKey job) {
    // The work owns its folder path and user id, since `job` is gone once this function returns
    // and the queue may run the work after that.
    auto loading = on_disk(job.folder, [dir = job.folder.data_dir, user = std::move(job.user_id)]() -> Identity {
        return crypto::load_or_create_identity(dir, user);
    }, [](const std::string& reason) -> Identity { return std::unexpected(reason); });
    return with_identity(std::move(loading), std::move(job.request));
}

}  // namespace quorvane::tasks
