#pragma once
// What other areas use of the live-link handling, and what the link's events hand on to
// peer_messages.cpp.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/stores/trust_store.hpp"
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! The reported key id against the trust records: no entry is not verified, the same
//! fingerprint is verified, another one is a changed key.
crypto::PeerStatus peer_key_state_of(const crypto::VerifiedPeerStore& store, std::string_view peer_id,
                                     std::string_view key_id);

//! The peer's key shows as changed (another key than the verified one): nothing goes to it live.
bool peer_key_changed(const AppState& state, std::string_view peer_id);
//! The user asked to compare the peer's changed key: its link may run, carrying nothing.
bool key_under_review(const AppState& state, std::string_view peer_id);

//! A text from the peer over its link: a live message (with a notification while unseen), or
//! its request to clear the open chat with it.
Effect peer_text_received(AppState& state, const std::string& peer_id, std::string text);
//! A photo from the peer: cached as local media and shown as a live message; one of the type
//! "audio/wav" is a voice note and shows as one.
Effect peer_photo_received(AppState& state, const std::string& peer_id, std::vector<std::uint8_t> bytes,
                           const std::string& content_type);

//! Ends the link with the peer and says why in the header's status. The safety code and key id
//! of an earlier session go too: "verifying" them now would vouch for a key nobody compared.
void refuse_link(AppState& state, const std::string& peer_id);

//! A verified friend whose published key is not the verified one shows the key as changed and
//! keeps no live link, so the user's texts never go to that key; the state clears again once
//! the published key is the verified one. Run after every friends delivery.
void check_published_keys(AppState& state);

//! After a friends delivery, against the list before it: a friend whose published key changed
//! loses the link that ran with the key before (the next one starts with the new key), and an
//! unverified friend's chat says the key changed (`key_news`) until it changes back.
void follow_published_keys(AppState& state, const std::vector<api::Friend>& before);

//! The key the backend publishes for the signed-in account, from its account list: once it is
//! seen twice to be another computer's (`CryptoState::key_elsewhere`), every live link ends and
//! the record beside the key notes since when (the effect).
Effect own_published_key_seen(AppState& state, const std::string& published);

//! The invite a link made, published on the backend in the direct conversation with the peer
//! (`InvitePublished` reports the outcome back to the link). Before the conversation list holds
//! that conversation the invite waits for it.
Effect publish_peer_invite(AppState& state, const std::string& peer_id, peer::ev::InviteReady ready);
//! After a conversation delivery: the waiting invites whose direct conversation is now known are
//! published; one that expired meanwhile is reported to its link as not published, so it makes
//! another.
Effect publish_invites_awaiting_chat(AppState& state);

//! A loaded invite of the peer: to its running link, else kept until the link starts (a later
//! invite replaces an earlier one).
void deliver_peer_invite_to_link(AppState& state, const std::string& peer_id, std::string invite);

//! What a link, an attempt or a request to the backend that could not get through says while
//! the server cannot be reached: the connection, not the friend, is gone.
inline constexpr std::string_view reconnecting_to_server = "Reconnecting to the server\u2026";

//! The backend's own word that the friend is gone: their presence reads "offline". An old
//! last-seen time alone is no such word.
inline bool reported_offline(const api::Friend& f) { return f.presence == "offline"; }

//! How long after this client's realtime link came back the backend's "offline" is no word that
//! a friend left: an outage that cut this client cut the friend's link too, and the backend counts
//! them gone until their reconnect wait (at most 30 s) has passed and they are back.
inline constexpr std::chrono::seconds shared_outage_settling{40};

//! Whether the backend's "offline" says now that the friend left: not while this client's own
//! link is down, nor in the settling time after its return.
bool offline_word_is_news(const AppState& state);

//! The backend reports the friend offline: a link that ended waiting for that word says they
//! went offline ("{name} went offline"), and a call with them ends with the same line.
Effect peer_went_offline(AppState& state, const std::string& peer_id);

//! After a friends delivery: the links of users who are no longer online friends end, and all
//! their per-peer state goes; the open direct conversation's peer keeps its link.
void prune_peer_links(AppState& state);

}  // namespace quorvane::update
