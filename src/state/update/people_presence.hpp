#pragma once
// The people a presence notice names, beyond the member column: their friend row, search row,
// suggestion and direct conversation's title follow one look-up of them (and what the notice
// told), never a whole list read again.
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

//! Whether a row beside the member column shows the user: a friend, a search result, a
//! suggestion, the open direct conversation's peer.
bool shows_person(const AppState& state, std::string_view user_id);
//! A name or picture told of the user goes to those rows at once.
Effect follow_person(AppState& state, const msg::LookedUser& told);
//! What the look-ups answered: each friend's presence, name and picture (with what a delivery of
//! the friends list does after), each search row's and suggestion's presence.
Effect follow_looked_people(AppState& state, const std::vector<msg::LookedUser>& users);

//! The titles of the direct conversations with these users, after their names.
void retitle_direct_conversations(ConversationsState& c, const std::vector<msg::LookedUser>& users);

}  // namespace quorvane::update
