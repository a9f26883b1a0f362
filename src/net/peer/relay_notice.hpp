#pragma once
// Which relay the live link uses.
#include <expected>
#include <string>
#include <string_view>

namespace quorvane::peer {

//! The relay the link uses when `TESSALOY_RELAY` names none.
inline constexpr std::string_view default_relay_url = "wss://relay.ozmira.app";

//! `TESSALOY_RELAY` when set and not blank, else the built-in relay, normalized; or the display
//! text of the address error.
std::expected<std::string, std::string> peer_relay_url();

}  // namespace quorvane::peer
