#pragma once
// The account's encryption state.
#include <optional>
#include <string>

#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/trust_store.hpp"

namespace quorvane {

//! The account's encryption state.
struct CryptoState {
    //! The group keys held; loaded with the vault after sign-in (keys that arrive before that
    //! are held here and joined to the loaded ones).
    std::optional<crypto::GroupKeyStore> group_keys;
    //! The vault (identity, trust records, group keys) was loaded for the signed-in account.
    bool vault_loaded = false;
    //! Set at sign-in when the account's identity is unlocked.
    std::optional<std::string> own_public_key;
    crypto::VerifiedPeerStore verified_peers;
};

}  // namespace quorvane
