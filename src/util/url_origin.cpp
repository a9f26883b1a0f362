/*
 * Splits an address into scheme, host and port in one normal form, so that two origins can be
 * compared as plain strings. origin_of cuts out the part between "://" and the path, separates
 * host from port and checks each; the first piece that does not fit ends it with no origin.
 * same_origin builds on it.
 */
#include "util/url_origin.hpp"

#include <algorithm>
#include <charconv>

#include "util/text.hpp"

namespace quorvane::url {

namespace {

bool host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool ipv6_char(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'; }

// "8080" as a port: digits only, at most 65535; written again without leading zeros.
std::optional<std::string> port_number(std::string_view digits) {
    // Five digits at most, leading zeros included: "00080" gives "80", "000080" nothing.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so the end check is what refuses
    // "80a".
    if (error != std::errc() || end != digits.data() + digits.size() || value > 65535) return std::nullopt;
    return std::to_string(value);
}

}  // namespace

std::optional<Origin> origin_of(std::string_view address) {
    const auto separator = address.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    Origin origin;
    origin.scheme = text::ascii_lower(address.substr(0, separator));
    if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
    std::string_view rest = address.substr(separator + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));

    std::string_view host = authority;
    std::string_view port;
    // An IPv6 literal has colons of its own, so its port is looked for only after the closing
    // bracket: "[::1]:8080" gives host "[::1]" and port "8080".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':')) return std::nullopt;
            port = after.substr(1);
            if (port.empty()) return std::nullopt;
        }
        const std::string_view inside = host.substr(1, host.size() - 2);
        // Only the characters are checked, and the literal is later compared as spelled, not as an
        // address.
        if (inside.empty() || !std::ranges::all_of(inside, ipv6_char)) return std::nullopt;
    } else {
        const auto colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        if (host.empty() || !std::ranges::all_of(host, host_char)) return std::nullopt;
    }
    origin.host = text::ascii_lower(host);
    if (port.empty()) {
        origin.port = origin.scheme == "https" ? "443" : "80";
    } else {
        auto number = port_number(port);
        if (!number) return std::nullopt;
        origin.port = std::move(*number);
    }
    return origin;
}

bool same_origin(std::string_view address, std::string_view base) {
    const auto a = origin_of(address);
    const auto b = origin_of(base);
    // Both must be present first: two empty optionals would compare equal.
    return a && b && *a == *b;
}

}  // namespace quorvane::url
