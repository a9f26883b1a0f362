#pragma once
// What the vault's unlocking read, for the task that reads it and the reducer that takes it in;
// `VaultUnlocked` holds it apart (state/msg/crypto.hpp says why).
#include <expected>
#include <string>

#include "crypto/history.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/outbox_file.hpp"

namespace quorvane::msg {

//! The account's keys and trust records, or why its identity (the key for secure links) could not
//! be read, and its group keys.
struct VaultContents {
    std::expected<crypto::UnlockedVault, std::string> vault;
    crypto::GroupKeyStore group_keys;
    crypto::LoadedOutbox outbox;
};

}  // namespace quorvane::msg
