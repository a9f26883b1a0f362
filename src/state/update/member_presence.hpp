#pragma once
// The member column's presence, looked up for the rows in view only: the window names them, the
// state asks for those it does not know, keeps what came in a bounded cache and beside the
// member list, in a column of times of its own. A large server's column so never waits for
// thousands of look-ups, and one member's change never copies the list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

//! The rows in view as the window names them: the ones not known, or known for longer than
//! `AppState::presence_refresh`, are looked up.
Effect members_in_view(AppState& state, std::vector<std::string> user_ids);
//! A notice or the period: the member named, or every row in view, is looked up again (once more
//! after an answer then on its way); a name or picture the notice brings goes to the member's rows.
Effect member_presence_noticed(AppState& state, const msg::MemberPresenceNoticed& m);
Effect member_presence_looked(AppState& state, msg::MemberPresenceLooked m);
//! Makes the presence beside the member list the list's own (after the list changed): each member
//! keeps the latest known of them, from the list, the cache or the list before.
void follow_member_list(AppState& state);
//! A member's presence as the column shows it (a time of 0 when unknown or not a member).
MemberSeen member_seen(const ServersState& s, std::string_view user_id);
//! What a delivery of the friends list told anew of these users (a name, a picture) goes to their
//! rows in the member column.
void take_member_profiles(AppState& state, const std::vector<msg::LookedUser>& users);
//! Another server or none: the window names its rows again.
void forget_rows_in_view(ServersState& s);

}  // namespace quorvane::update
