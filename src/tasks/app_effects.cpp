/*
 * Downloads one image over HTTP and gives its bytes or a failure as a value, always together with
 * the address asked for. The session token joins the request only when the address has the
 * backend's scheme, host and port. The status is checked before the body is used, and decryption,
 * if the request brings a function for it, comes last.
 */
#include "tasks/app_effects.hpp"

#include <boost/beast/http/status.hpp>
#include <boost/url/parse.hpp>

#include "util/text.hpp"

namespace quorvane::effects {

namespace {

namespace http = boost::beast::http;

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

ImageFetched failure(std::string url, client::Failure why) { return {std::unexpected(std::move(why)), std::move(url)}; }

// 404 becomes "404 Not Found". A number the library has no name for, such as 599, becomes "599
// <unknown status code>".
std::string status_line(unsigned code) {
    const auto status = http::int_to_status(code);
    const std::string reason =
        status == http::status::unknown ? std::string("<unknown status code>") : std::string(http::obsolete_reason(status));
    return std::to_string(code) + " " + reason;
}

}  // namespace

bool same_origin(std::string_view url, std::string_view backend_base_url) {
    const auto a = boost::urls::parse_absolute_uri(url);
    const auto b = boost::urls::parse_absolute_uri(backend_base_url);
    // What cannot be compared is not the same origin. That covers relative addresses and those
    // with a fragment, which the absolute-URI grammar does not admit.
    if (!a || !b) return false;
    // Boost.URL 1.81 reads "http://127.0.0.1.evil.example/" as the host 127.0.0.1 and a path
    // that does not start with "/": such an address is not the backend's.
    auto rooted = [](const boost::urls::url_view& u) { return u.path().empty() || u.path().starts_with('/'); };
    if (!rooted(*a) || !rooted(*b)) return false;
    auto port = [](const boost::urls::url_view& u) -> std::string {
        if (u.has_port()) return std::string(u.port());
        return text::ascii_lower(u.scheme()) == "https" ? "443" : "80";
    };
    return text::ascii_lower(a->scheme()) == text::ascii_lower(b->scheme()) &&
           text::ascii_lower(a->encoded_host()) == text::ascii_lower(b->encoded_host()) && port(*a) == port(*b);
}

runtime::Task<ImageFetched> fetch_image(ImageRequest request) {
    client::HttpClient http_client(request.http_settings);
    client::HttpRequest get;
    // Copied, not moved: the address is still needed for the origin check, the failure text and
    // the result.
    get.url = request.url;
    if (request.token && same_origin(request.url, request.backend_base_url)) {
        get.headers.emplace_back("Authorization", "Bearer " + *request.token);
    }
    client::HttpResult result = co_await http_client.send(std::move(get));
    if (!result) co_return failure(std::move(request.url), client::network_failure(result.error()));
    if (result->status < 200 || result->status > 299) {
        // The text is finished before the next line moves the address out of the request; the
        // other way round it would end in a moved-from string.
        std::string why = "HTTP " + status_line(result->status) + " for " + request.url;
        co_return failure(std::move(request.url), {client::refusal_kind(result->status), std::move(why), result->status});
    }
    Bytes data = text_bytes(result->body);
    // Without a decrypt function the body is delivered just as it came.
    if (request.decrypt) {
        auto plain = request.decrypt(data);
        if (!plain) co_return failure(std::move(request.url), {client::Failure::Kind::BadReply, "Failed to decrypt attachment"});
        data = std::move(*plain);
    }
    co_return ImageFetched{std::move(data), std::move(request.url)};
}

}  // namespace quorvane::effects
