#pragma once
// What the vault's unlocking read, for the task that reads it and the reducer that takes it in;
// `VaultUnlocked` holds it apart (state/msg/crypto.hpp says why).
#include <cstdint>
#include <expected>
#include <string>

#include "crypto/history.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/outbox_file.hpp"

namespace quorvane::msg {

//! Why the account's identity (the key for secure links) could not be read: the key store said
//! why (`detail` its words), or the disk work ended before anything was read (`detail` what
//! stopped it).
struct IdentityUnread {
    enum class Kind : std::uint8_t { KeyStore, DiskWork };
    Kind kind = Kind::KeyStore;
    std::string detail{};
    bool operator==(const IdentityUnread&) const = default;
};

//! The account's keys and trust records, or why its identity could not be read, and its group
//! keys.
struct VaultContents {
    std::expected<crypto::UnlockedVault, IdentityUnread> vault;
    crypto::GroupKeyStore group_keys;
    crypto::LoadedOutbox outbox;
};

}  // namespace quorvane::msg
