#pragma once
// Task requests of the encryption area.
#include <string>
#include <variant>

#include "crypto/group_key_request.hpp"
#include "net/client/api_handle.hpp"

namespace quorvane {

namespace job {
//! Makes sure the conversation has a group key (`ensure_group_key_effect`).
struct EnsureGroupKey {
    crypto::GroupKeyRequest request;
};
//! "profile:setPublicKey" after the identity was unlocked; ends with `PublicKeyPublished`.
struct PublishPublicKey {
    client::ApiHandle client;
    std::string token;
    std::string public_key;
};
}  // namespace job

using CryptoJob = std::variant<job::EnsureGroupKey, job::PublishPublicKey>;

}  // namespace quorvane
