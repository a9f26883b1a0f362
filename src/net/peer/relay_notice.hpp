#pragma once
// Which relay the live link uses, and the errors that mean the relay dropped the connection and
// a new try may work.
#include <expected>
#include <string>
#include <string_view>

namespace quorvane::peer {

//! The relay the link uses when `TESSALOY_RELAY` names none.
inline constexpr std::string_view default_relay_url = "wss://relay.ozmira.app";

//! `TESSALOY_RELAY` when set and not blank, else the built-in relay, normalized; or the display
//! text of the address error.
std::expected<std::string, std::string> peer_relay_url();

//! What the window says of a link that could not be set up for a reason of the transport's own.
inline constexpr std::string_view link_setup_failed = "Could not set up the secure link";

//! Whether the text names a dropped relay connection (case-insensitive for A-Z).
bool is_relay_drop_error(std::string_view error);

//! The notice for a relay drop with the error as its detail; any other text unchanged.
std::string describe_relay_error(std::string_view error);

}  // namespace quorvane::peer
