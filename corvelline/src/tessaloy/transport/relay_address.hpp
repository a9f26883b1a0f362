#pragma once
// Relay addresses: the canonical WebSocket base URL, the environment override, the room URL and
// the classifiers of the relay's text messages.
#include <optional>
#include <string>
#include <string_view>

#include "tessaloy/error.hpp"

namespace tessaloy {

Result<std::string> normalize_relay_url(std::string_view text);
std::optional<std::string> relay_url_from_env();
Result<std::string> relay_room_url(std::string_view base, std::string_view room_id, std::string_view token);

bool is_relay_status_text(std::string_view text);
bool is_relay_error_text(std::string_view text);
bool is_peer_joined_text(std::string_view text);

// Unicode white space trimmed from one or both ends of UTF-8 text.
std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);

}  // namespace tessaloy
