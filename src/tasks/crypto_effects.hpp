#pragma once
// The app-side effects of the encryption area.
#include "crypto/group_key_distribution.hpp"
#include "runtime/asio.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! Runs `ensure_group_key` for the request's conversation and ends with `GroupKeyReady` (the
//! conversation id, the key and its epoch) or `GroupKeyFailed` with why not.
runtime::Task<StateMsg> ensure_group_key_effect(crypto::GroupKeyRequest request);

//! The same after loading the account's identity on the folder's disk queue (the keyring may
//! wait for its unlock prompt there); a failure to load it is `GroupKeyFailed`.
runtime::Task<StateMsg> ensure_group_key_job(job::EnsureGroupKey job);

//! The call's function; the public key's publication ends with `PublicKeyPublished` whatever the
//! call gives (it is not shown), saying whether the backend took it.
runtime::Task<StateMsg> run_crypto_call(job::Call<CryptoTask> call);

}  // namespace quorvane::tasks
