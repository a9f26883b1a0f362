#pragma once
// "tessaloy-session:{peer}" ("…#{n}" once the peer's link followed n new keys of theirs): starts
// the live link with one peer and forwards what it reports to the app channel, its command
// sender first.
#include <memory>

#include "net/peer/invite_waits.hpp"
#include "rt/peer/peer_link.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! Posts `PeerLinkStarted`, then one `PeerLinkEvent` per event until the link's events end or the
//! app channel closes; a link that met its peer and then failed is started again (another
//! `PeerLinkStarted`) after the timing's `rejoin_pause`. Aborting it drops the events' receiver; the link itself is not
//! aborted here (it ends when its command sender goes). The peer counts in `waits` as waiting
//! for an invite from the start until the link connects, and again once it has ended.
runtime::Task<void> peer_session_subscription(AppSender tx, peer::PeerLinkArgs args,
                                              std::shared_ptr<peer::InviteWaits> waits);

}  // namespace quorvane::subscriptions
