#pragma once
// The live peer links.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "crypto/stores/trust_store.hpp"
#include "net/peer/invite_waits.hpp"
#include "net/peer/peer_link_types.hpp"
#include "records/message_records.hpp"
#include "state/areas/mono_clock.hpp"

namespace quorvane {

//! What one peer's link said last, as typed as the link said it.
struct LinkSaid {
    enum class Kind : std::uint8_t {
        Step,          // setting up: `step` says where
        Ready,         // up and carrying messages
        KeyReview,     // up with a changed key the user compares: it carries nothing yet
        ComparingKey,  // started again to compare the changed key
        Closed,        // ended without a fault
    };
    Kind kind = Kind::Step;
    peer::ev::Status step{};
    //! The fault that ended the last link; kept when it closes, until the next link speaks.
    std::optional<peer::LinkFault> failed{};
    //! A session that was up ended under the link, and has not come up again: the backend's word
    //! says whether the peer left (`peer_left`).
    bool session_lost = false;
    bool peer_left = false;
    bool operator==(const LinkSaid&) const = default;
};

//! The live peer links, each map keyed by the peer's user id (never by a conversation id).
struct PeerLinksState {
    std::map<std::string, peer::PeerLinkHandle, std::less<>> peer_links;
    std::map<std::string, bool, std::less<>> peer_link_up;
    //! What each peer's link said last; the window's lines are made from it (state/link_lines.cpp).
    std::map<std::string, LinkSaid, std::less<>> peer_link_said;
    std::map<std::string, std::string, std::less<>> peer_emoji_fingerprint;
    std::map<std::string, std::string, std::less<>> peer_transport;  // "direct" or "relay"
    std::map<std::string, std::string, std::less<>> peer_key_id;     // 16 hex digits, or "unknown"
    std::map<std::string, crypto::PeerStatus, std::less<>> peer_key_state;
    //! The safety code the user is comparing with a peer ("Verify" asked, not answered yet).
    struct CodeComparison {
        std::string peer_user_id;
        std::string code;
    };
    std::optional<CodeComparison> comparing_code;
    //! Verified peers whose changed key the user asked to compare ("Re-verify"): their link runs
    //! with the new key but carries nothing until the user accepts that key or refuses it.
    std::set<std::string, std::less<>> key_review;
    //! Friends not verified whose published key changed while the program ran (another computer
    //! of theirs signed in, or they installed afresh), each with the key they had before: their
    //! chat says so until the user opens the comparison or the key changes back.
    std::map<std::string, std::string, std::less<>> key_news;
    //! When each friend's running link started.
    std::map<std::string, MonoClock::time_point, std::less<>> link_started_at;
    //! How many new published keys of each friend their link has followed: part of the link's
    //! subscription keys, so that a new key starts the link and its invite watcher again.
    std::map<std::string, std::uint32_t, std::less<>> key_turns;
    //! Messages exchanged over a link that the stored history does not show yet.
    std::map<std::string, std::vector<api::Message>, std::less<>> live_messages;
    //! The invite a link made before the client knew the direct conversation with its peer: it
    //! is published once the conversation list holds that conversation.
    std::map<std::string, peer::ev::InviteReady, std::less<>> invites_awaiting_chat;
    //! Publication outcomes while no link handle is known: none = stored, else why not.
    std::map<std::string, std::optional<peer::LinkFault>, std::less<>> pending_publish_results;
    std::uint64_t peer_photo_seq = 0;  // shared by all peers
    //! Which guest links wait for an invite: written by the links' subscriptions, read by the
    //! invite watchers; the state only holds it for them.
    std::shared_ptr<peer::InviteWaits> invite_waits = std::make_shared<peer::InviteWaits>();
};

}  // namespace quorvane
