#pragma once
// Messages of the live peer links: a link's start with its command sender, each of its events,
// and the outcome of publishing the host's invite.
#include <expected>
#include <string>
#include <variant>

#include "net/peer/peer_link_types.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! Posted once when the link for a peer starts, before any of its events.
struct PeerLinkStarted {
    std::string peer_user_id;
    peer::PeerLinkHandle handle;
};
struct PeerLinkEvent {
    std::string peer_user_id;
    peer::PeerEvent event;
};
//! The backend stored the peer's invite, or why not.
struct InvitePublished {
    std::string peer_user_id;
    std::expected<void, peer::LinkFault> result;
};
}  // namespace msg

// The first alternative has a default (a copy starts from it); a started link's sender has none.
using PeerMsgVariant = std::variant<msg::InvitePublished, msg::PeerLinkStarted, msg::PeerLinkEvent>;
using PeerMsg = AreaVariant<PeerMsgVariant>;

}  // namespace quorvane
