#pragma once
// "tessaloy-session:{peer}": starts the live link with one peer and forwards what it reports to
// the app channel, its command sender first.
#include "rt/peer/peer_link.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

//! Posts `PeerLinkStarted` once, then one `PeerLinkEvent` per event until the link's events end
//! or the app channel closes. Aborting it drops the events' receiver; the link itself is not
//! aborted here (it ends when its command sender goes).
runtime::Task<void> peer_session_subscription(AppSender tx, peer::PeerLinkArgs args);

}  // namespace quorvane::subscriptions
