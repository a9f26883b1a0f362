#pragma once
// The image downloads the reducer starts as side results of a state change, and the channel
// move. Each gives its outcome as a value; the area that starts it wraps that into its own
// result message.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/client/client.hpp"
#include "net/http/http_client.hpp"
#include "runtime/asio.hpp"

namespace quorvane::effects {

using Bytes = std::vector<std::uint8_t>;

//! What `fetch_image` delivers: the bytes, or why not.
struct ImageFetched {
    std::expected<Bytes, client::Failure> result;
    std::string url;
};

//! Turns a downloaded attachment into its plain bytes; none when it cannot be decrypted.
using Decrypt = std::function<std::optional<Bytes>(const Bytes&)>;

struct ImageRequest {
    std::string url;                       // absolute image URL
    std::optional<std::string> token;      // sent only to the backend's own origin
    std::string backend_base_url;          // the origin the token belongs to
    Decrypt decrypt;                       // set when the attachment's key and nonce are known
    client::HttpSettings http_settings{};  // a fresh client per download
};

//! GETs one image. A refusal is a Refused or RateLimited failure with its status (its text
//! "HTTP {status} {reason} for {url}"), an attachment that does not decrypt a BadReply, else the
//! network's failure.
runtime::Task<ImageFetched> fetch_image(ImageRequest request);

//! Whether the token may go with a request to `url`: same scheme, host and port as the backend.
bool same_origin(std::string_view url, std::string_view backend_base_url);

}  // namespace quorvane::effects
