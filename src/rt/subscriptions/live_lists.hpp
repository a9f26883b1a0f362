#pragma once
// The live lists: for each subscription key that keeps a list, the backend function it calls,
// the argument it sends, the change notices that wake it and the handler of its replies.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/peer/invite_waits.hpp"
#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

//! The query of the list kept under `key_prefix` ("friends-subscription", "channels-subscription",
//! …) for `scope` (the id after the key's ":"; "" for the user's own lists); none for a key that
//! keeps no list.
std::optional<LiveQuery> live_query(std::string_view key_prefix, std::string scope = {});

//! "peer:getInvite" for the direct conversation with `peer_user_id`: no frame wakes it, and each
//! new invite of that peer is posted once. While `waits` counts the peer's link as freshly
//! waiting, it is fetched every few seconds.
LiveQuery peer_invite_query(std::string conversation_id, std::string peer_user_id,
                            std::shared_ptr<peer::InviteWaits> waits = nullptr);

}  // namespace quorvane::subscriptions
