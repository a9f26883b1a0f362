/*
 * Posts a picture and finds its URL in a reply that may take several shapes. upload_avatar checks
 * the size, awaits the multipart request and then tries the reply itself, its "user" member and
 * its "avatar" member, stopping at the first that names a picture. References found on the way
 * become URLs through file_url.
 */
#include "net/client/avatar_upload.hpp"

#include "net/client/upload.hpp"
#include "records/value/json_readers.hpp"
#include "util/text.hpp"

namespace quorvane::client {

namespace {

// The text decoded from the reply is valid UTF-8, so it is cut between characters.
std::string first_characters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    // Counts characters, not bytes: with a count of 1, "éa" gives the two bytes of "é". A shorter
    // text is returned whole.
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) text::next_scalar(text, pos);
    return text.substr(0, pos);
}

std::optional<std::string> url_in(const ApiClient& client, const api::RestValue* value) {
    return value ? avatar_url_from_reply(client, *value) : std::nullopt;
}

}  // namespace

std::optional<std::string> avatar_url_from_reply(const ApiClient& client, const api::RestValue& reply) {
    const std::string reference =
        api::json_first_str(reply, {"url", "avatar_url", "avatarUrl", "avatar_image_url", "avatarImageUrl", "key",
                                    "storage_key", "storageKey", "avatar_storage_key", "avatarStorageKey"});
    if (reference.empty()) return std::nullopt;
    return file_url(client, reference);
}

runtime::Task<std::expected<std::string, Failure>> upload_avatar(ApiHandle client, std::vector<std::uint8_t> bytes,
                                                                  std::string file_name) {
    // Refused before any request is made; exactly max_avatar_bytes still passes.
    if (bytes.size() > max_avatar_bytes) co_return std::unexpected(Failure{Failure::Kind::Local, "Avatar is too large (max 8 MB)"});
    auto posting = detail::post_multipart(client, "/users/me/avatar", "avatar", std::move(bytes), std::move(file_name));
    auto posted = co_await std::move(posting);
    if (!posted) co_return std::unexpected(std::move(posted.error()));
    // A reference into posted, which therefore has to stay in place until the lookups below are
    // done.
    const api::RestValue& reply = posted->json;

    std::optional<std::string> url = avatar_url_from_reply(*client, reply);
    if (!url && reply.is_object()) url = url_in(*client, api::rest_member(reply, "user"));
    if (!url && reply.is_object()) {
        const auto* avatar = api::rest_member(reply, "avatar");
        // "avatar" may be an object holding one of the known keys or the bare reference itself. A
        // missing member is a null pointer, which url_in accepts.
        url = url_in(*client, avatar);
        // is_string has to come before get_ref, which throws when the value is of another type.
        if (!url && avatar && avatar->is_string() && !avatar->get_ref<const std::string&>().empty())
            url = file_url(*client, avatar->get_ref<const std::string&>());
    }
    // A successful status alone is not enough: without a picture named in the reply the upload
    // counts as failed, and the start of the reply is quoted to show what came instead.
    if (!url)
        co_return std::unexpected(
            Failure{Failure::Kind::BadReply, "bad json: missing avatar url/key (" + first_characters(posted->text, 200) + ")"});
    co_return std::move(*url);
}

}  // namespace quorvane::client
