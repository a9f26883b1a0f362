#pragma once
// Task requests of the encryption area.
#include <cstdint>
#include <variant>

#include "crypto/group_key_request.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single calls of the encryption area (`job::Call`, read in src/tasks/crypto_effects.cpp).
enum class CryptoTask : std::uint8_t {
    PublishPublicKey,  // "profile:setPublicKey" after the identity was unlocked; `PublicKeyPublished`
};

namespace job {
//! Makes sure the conversation has a group key (`ensure_group_key_effect`).
struct EnsureGroupKey {
    crypto::GroupKeyRequest request;
};
}  // namespace job

using CryptoJob = std::variant<job::EnsureGroupKey, job::Call<CryptoTask>>;

}  // namespace quorvane
