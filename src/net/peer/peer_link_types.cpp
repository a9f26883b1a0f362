#include "net/peer/peer_link_types.hpp"

#include <algorithm>

namespace quorvane::peer {

std::string_view role_text(PeerRole role) { return role == PeerRole::Host ? "host" : "guest"; }

PeerRole peer_role(std::string_view own_user_id, std::string_view peer_user_id) {
    // std::string_view compares bytes as unsigned char, shorter first on a common prefix.
    return own_user_id < peer_user_id ? PeerRole::Host : PeerRole::Guest;
}

void send_peer_command(const PeerLinkHandle& handle, PeerCommand command) { handle.send(std::move(command)); }

}  // namespace quorvane::peer
