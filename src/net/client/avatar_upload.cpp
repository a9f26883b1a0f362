#include "net/client/avatar_upload.hpp"

#include <array>

#include <openssl/rand.h>

#include "records/value/json_readers.hpp"
#include "util/text.hpp"

namespace quorvane::client {

namespace {

constexpr std::array<std::string_view, 10> avatar_keys{"url",         "avatar_url",          "avatarUrl",
                                                       "avatar_image_url", "avatarImageUrl", "key",
                                                       "storage_key", "storageKey",          "avatar_storage_key",
                                                       "avatarStorageKey"};

std::string new_boundary() {
    std::array<unsigned char, 16> random{};
    RAND_bytes(random.data(), static_cast<int>(random.size()));
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "----quorvane-avatar-";
    for (unsigned char b : random) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The text decoded from the reply is valid UTF-8, so it is cut between characters.
std::string first_characters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) text::next_scalar(text, pos);
    return text.substr(0, pos);
}

std::optional<std::string> url_in(const ApiClient& client, const api::RestValue* value) {
    return value ? avatar_url_from_reply(client, *value) : std::nullopt;
}

}  // namespace

std::optional<std::string> avatar_url_from_reply(const ApiClient& client, const api::RestValue& reply) {
    if (!reply.is_object()) return std::nullopt;
    for (auto key : avatar_keys) {
        auto it = reply.find(key);
        if (it != reply.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return file_url(client, it->get_ref<const std::string&>());
    }
    return std::nullopt;
}

runtime::Task<std::expected<std::string, std::string>> upload_avatar(ApiHandle client, std::vector<std::uint8_t> bytes,
                                                                      std::string file_name) {
    if (bytes.size() > max_avatar_bytes) co_return std::unexpected(std::string("Avatar is too large (max 8 MB)"));
    const std::string boundary = new_boundary();
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"" +
                             file_name + "\"\r\nContent-Type: " + std::string(api::image_mime_for_name(file_name)) +
                             "\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    std::vector<boost::asio::const_buffer> body{boost::asio::buffer(head), boost::asio::buffer(bytes),
                                                boost::asio::buffer(tail)};
    auto sending = detail::send_raw(client, boost::beast::http::verb::post, client->base_url + "/users/me/avatar",
                                    "multipart/form-data; boundary=" + boundary, std::move(body));
    auto raw = co_await std::move(sending);
    if (!raw) co_return std::unexpected(std::move(raw.error()));
    if (raw->status < 200 || raw->status > 299)
        co_return std::unexpected(std::to_string(raw->status) + ": " + api::reply_error_text(raw->text));
    auto reply = detail::parse_json(raw->text);
    if (!reply) co_return std::unexpected(std::move(reply.error()));

    std::optional<std::string> url = avatar_url_from_reply(*client, *reply);
    if (!url && reply->is_object()) url = url_in(*client, api::rest_member(*reply, "user"));
    if (!url && reply->is_object()) {
        const auto* avatar = api::rest_member(*reply, "avatar");
        url = url_in(*client, avatar);
        if (!url && avatar && avatar->is_string() && !avatar->get_ref<const std::string&>().empty())
            url = file_url(*client, avatar->get_ref<const std::string&>());
    }
    if (!url)
        co_return std::unexpected("bad json: missing avatar url/key (" + first_characters(raw->text, 200) + ")");
    co_return std::move(*url);
}

}  // namespace quorvane::client
