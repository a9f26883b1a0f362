#include "net/peer/relay_notice.hpp"

#include <array>
#include <cstdlib>

#include "tessaloy/bytes.hpp"
#include "tessaloy/transport/relay_address.hpp"
#include "util/text.hpp"

namespace quorvane::peer {

namespace {

constexpr std::array<std::string_view, 10> drop_words = {
    "close_notify", "unexpected eof", "connection reset", "broken pipe", "relay stream ended",
    "relay closed", "timed out",      "timeout",          "ws read",     "websocket"};

}  // namespace

std::expected<std::string, std::string> peer_relay_url() {
    std::string_view chosen = default_relay_url;
    const char* value = std::getenv("TESSALOY_RELAY");
    if (value && tessaloy::is_utf8(tessaloy::as_bytes(value)) && !tessaloy::trim(value).empty()) {
        chosen = tessaloy::trim(value);
    }
    auto normalized = tessaloy::normalize_relay_url(chosen);
    if (!normalized) return std::unexpected(normalized.error().to_string());
    return std::move(*normalized);
}

bool is_relay_drop_error(std::string_view error) {
    const std::string lower = text::ascii_lower(error);
    for (auto word : drop_words) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string describe_relay_error(std::string_view error) {
    if (!is_relay_drop_error(error)) return std::string(error);
    // The detail is in the log; the next status says whether it tries again.
    return "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)";
}

}  // namespace quorvane::peer
