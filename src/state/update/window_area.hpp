#pragma once
// What the window area shares with the other reducers: the tray's events arrive as a
// subscription result, and the dismiss key closes layers that belong to every area (the
// message search among them).
#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/links.hpp"
#include "state/msg/window.hpp"

namespace quorvane::update {

Effect tray_event_received(AppState& state, TrayEvent event);
//! Closes the message search dialog and forgets its query and hits.
void close_message_search(AppState& state);
Effect open_message_search(AppState& state);
Effect message_search_changed(AppState& state, std::string query);
//! Applied only when it answers the query the dialog shows now.
Effect message_search_result(AppState& state, msg::MessageSearchResult m);
Effect jump_to_search_result(AppState& state, std::uint64_t index);
//! Closes the topmost open layer (dialog, menu, panel or line), one per press.
Effect dismiss_top_layer(AppState& state);

}  // namespace quorvane::update
