#include "net/http/url_policy.hpp"

#include <boost/url/parse.hpp>

namespace quorvane::client {

bool is_loopback_host(std::string_view host) { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

bool https_or_loopback(std::string_view url) {
    const auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return false;
    if (!parsed->encoded_path().empty() && !parsed->encoded_path().starts_with('/')) return false;
    if (parsed->scheme() == "https") return true;
    return parsed->scheme() == "http" && is_loopback_host(parsed->encoded_host()) && !parsed->has_userinfo();
}

}  // namespace quorvane::client
