#pragma once
// The server area's lines: the add-server dialog's, the channel list's and the server settings
// window's (its roles too), and the invite scanner's. Each cause has its words here; a failed
// call's are framed with what was asked.
#include <optional>
#include <string>
#include <string_view>

#include "state/areas/server_line.hpp"
#include "state/areas/servers.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! The pattern of one cause: "{detail}" the failure's words, "{name}" the server's.
std::string_view server_area_pattern(ServerCause cause);
//! The text of one line of the server area.
std::string server_area_text(const ServerLine& line);
//! The server area's line; none while nothing is to be said.
std::optional<std::string> server_area_text(const AppState& state);

//! Why the invite scanner stopped.
std::string scan_text(const ScanStop& stop);

}  // namespace quorvane::status
