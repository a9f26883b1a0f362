#pragma once
// Task requests of the encryption area.
#include <variant>

#include "crypto/group_key_distribution.hpp"

namespace quorvane {

namespace job {
//! Makes sure the conversation has a group key (`ensure_group_key_effect`).
struct EnsureGroupKey {
    crypto::GroupKeyRequest request;
};
}  // namespace job

using CryptoJob = std::variant<job::EnsureGroupKey>;

}  // namespace quorvane
