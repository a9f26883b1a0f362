#pragma once
// The member column's presence, looked up for the rows in view only: the window names them, the
// state asks for those it does not know, keeps what came in a bounded cache and writes it into
// the members. A large server's column so never waits for thousands of look-ups.
#include <string>
#include <vector>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

//! The rows in view as the window names them: the ones not known yet are looked up.
Effect members_in_view(AppState& state, const std::string& user_ids);
//! A notice or the period: the member named, or every row in view, is looked up again.
Effect member_presence_noticed(AppState& state, const msg::MemberPresenceNoticed& m);
Effect member_presence_looked(AppState& state, msg::MemberPresenceLooked m);
//! A list that arrives takes the presence the cache holds.
void fill_presence(const ServersState& s, std::vector<api::Member>& members);
//! Another server or none: the window names its rows again.
void forget_rows_in_view(ServersState& s);

}  // namespace quorvane::update
