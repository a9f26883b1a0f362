#pragma once
// The friends area's live lists: each delivery replaces its list, then prefetches the avatars it
// shows; the friends list also opens the direct conversations of online friends, and the
// incoming requests announce a new one.
#include "state/app_state.hpp"
#include "state/msg/results.hpp"

namespace quorvane::update {

Effect friends_loaded(AppState& state, msg::FriendsLoaded m);
Effect incoming_requests_loaded(AppState& state, msg::IncomingRequestsLoaded m);
Effect outgoing_requests_loaded(AppState& state, msg::OutgoingRequestsLoaded m);
Effect suggestions_loaded(AppState& state, msg::SuggestionsLoaded m);
//! A friend's direct conversation is in the list once it arrives; until then it is not asked
//! for again. The list also tells which online friends still lack one.
Effect conversations_arrived(AppState& state);

//! The message sound, unless the own presence is "dnd".
void play_message_sound(const AppState& state);

}  // namespace quorvane::update
