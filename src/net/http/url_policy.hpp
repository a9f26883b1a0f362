#pragma once
// Which addresses the client fetches from: anything that leaves the machine goes over TLS.
#include <string_view>

namespace quorvane::client {

//! "localhost", "127.0.0.1" or "[::1]" (a URL's host as written).
bool is_loopback_host(std::string_view host);

//! An absolute https:// URL, or an http:// one to a loopback host without user information.
//! A path after the host must start with "/" (Boost.URL 1.81 reads "http://127.0.0.1.x:1/"
//! as host 127.0.0.1 followed by a path without it).
bool https_or_loopback(std::string_view url);

}  // namespace quorvane::client
