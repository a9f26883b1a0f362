/*
 * Instantiates the members of PeerMsg, covering the three link messages.
 */
#include "state/msg/peer.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<PeerMsgVariant>;

}  // namespace quorvane
