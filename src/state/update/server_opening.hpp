#pragma once
// Showing a server the user has just made, joined or been pointed at: at once when the list holds
// it, else when the list that holds it comes; a channel of it once its channels have come.
#include <optional>
#include <string>

#include "state/update/area.hpp"

namespace quorvane::update {

//! Shows the server `server_id` once listed and then, given one, its channel `channel_id`.
Effect open_server(AppState& state, std::string server_id, std::optional<std::string> channel_id = std::nullopt);
//! After the server list or the open server's channels came: what open_server waits for, if there.
Effect open_awaited_server(AppState& state);
Effect open_awaited_channel(AppState& state);

}  // namespace quorvane::update
