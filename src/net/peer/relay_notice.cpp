#include "net/peer/relay_notice.hpp"

#include <cstdlib>

#include "tessaloy/bytes.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace quorvane::peer {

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

}  // namespace quorvane::peer
