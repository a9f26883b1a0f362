#pragma once
// What other areas use of the live-link handling.
#include <string>
#include <string_view>

#include "crypto/stores/trust_store.hpp"
#include "state/app_state.hpp"

namespace quorvane::update {

//! The reported key id against the trust records: no entry is not verified, the same
//! fingerprint is verified, another one is a changed key.
crypto::PeerStatus peer_key_state_of(const crypto::VerifiedPeerStore& store, std::string_view peer_id,
                                     std::string_view key_id);

//! The peer's key shows as changed (another key than the verified one): nothing goes to it live.
bool peer_key_changed(const AppState& state, std::string_view peer_id);

//! A verified friend whose published key is not the verified one shows the key as changed and
//! keeps no live link, so the user's texts never go to that key; the state clears again once
//! the published key is the verified one. Run after every friends delivery.
void check_published_keys(AppState& state);

//! A loaded invite of the peer: to its running link, else kept until the link starts (a later
//! invite replaces an earlier one).
void deliver_peer_invite_to_link(AppState& state, const std::string& peer_id, std::string invite);

//! After a friends delivery: the links of users who are no longer online friends end, and all
//! their per-peer state goes.
void prune_peer_links(AppState& state);

}  // namespace quorvane::update
