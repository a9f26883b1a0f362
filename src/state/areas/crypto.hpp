#pragma once
// The account's encryption state.
#include <cstdint>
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
    //! At this sign-in the backend held another key of the account (another computer's, or this
    //! one's before a fresh install): friends who verified that key take this one only once they
    //! compared it.
    bool key_new = false;
    //! This sign-in's `profile:setPublicKey` came back: the backend's key for the account is this
    //! computer's from then on, unless another computer of the account signs in later.
    bool key_published = false;
    //! When this sign-in's publication of the key went out (`AppState::now`, wall ms): once the
    //! backend took it, the record beside the key notes that time (`job::NoteKeyPublication`).
    std::optional<std::int64_t> key_sent_at;
    //! The account's key was published while the open group's ask for its key may have been on
    //! its way: an ask that then waits for a member asks once more at once.
    bool ask_key_again = false;
    //! The account's list showed another key once: it is asked again at once (`own_key_asks`
    //! starts it anew), since a reply sent before the publication may come after it.
    bool key_doubted = false;
    std::uint32_t own_key_asks = 0;
    //! When the account's list first showed the other key (`AppState::now`, wall ms): from then
    //! on, while `key_elsewhere` holds, the friends' direct messages are sealed for that computer.
    std::optional<std::int64_t> key_doubted_at;
    //! Another computer of the account signed in later and published its key, so the friends'
    //! direct messages go there; this one keeps no live link and publishes nothing by itself
    //! until the user signs in here again.
    bool key_elsewhere = false;
    //! How often a friend's published key was seen new (a first one, or one in place of another),
    //! or this account's seen to be another computer's, while the program ran: part of the keys
    //! of the group-key share watches, so that each seals its key for the new key at once,
    //! whether or not its conversation is open.
    std::uint32_t member_key_turns = 0;
};

}  // namespace quorvane
