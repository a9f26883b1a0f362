#pragma once
// Where an address points, for the rules that trust only the backend's own host: a picture of
// another user is fetched only from there.
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::url {

struct Origin {
    std::string scheme;  // "http" or "https"
    std::string host;    // lower-cased; an IPv6 literal keeps its brackets
    std::string port;    // decimal, the scheme's default when none is written
    bool operator==(const Origin&) const = default;
};

//! The origin of a plain absolute "http" or "https" address. None for anything less plain:
//! another scheme, user information before the host, an empty host or one with other characters
//! than letters, digits, "." and "-", a port that is not a number up to 65535.
std::optional<Origin> origin_of(std::string_view address);

//! True when both addresses have an origin and it is the same one.
bool same_origin(std::string_view address, std::string_view base);

}  // namespace quorvane::url
