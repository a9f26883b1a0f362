#pragma once
// The member column's presence: a presence notice, and every period, tell the state which
// members to look up again. A notice that names its user asks for that one member; one that
// names nobody, lost frames and the period ask for the rows in view, the period all but those
// that notices had looked up since its last tick while the socket stayed open.
#include <string>

#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

runtime::Task<void> watch_member_presence(client::ApiHandle client, AppSender tx, std::string server_id,
                                          runtime::Clock::duration period, runtime::Clock::duration reconnect_delay);

}  // namespace quorvane::subscriptions
