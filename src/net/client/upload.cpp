#include "net/client/upload.hpp"

#include <array>
#include <cstdio>

#include <openssl/rand.h>

#include "records/value/json_readers.hpp"
#include "util/text.hpp"

namespace quorvane::client {

namespace {

constexpr std::array<std::string_view, 10> permitted_extensions{"png", "jpg",  "jpeg", "gif", "webp",
                                                                "mp3", "mp4", "webm", "pdf", "txt"};

std::string new_boundary() {
    std::array<unsigned char, 16> random{};
    RAND_bytes(random.data(), static_cast<int>(random.size()));
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "----quorvane-";
    for (unsigned char b : random) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The file name goes inside a quoted header parameter: a quote or a line break in it would end
// the parameter or the header early, so those three are escaped the way browsers do.
std::string quoted_file_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<std::string> upload_refusal(std::size_t size, std::string_view file_name) {
    if (size > max_upload_bytes) {
        const auto mib = text::fixed_decimal(static_cast<double>(size) / 1048576.0, 1);
        return "File is too large (" + mib + " MB) \u2014 the maximum upload size is 25 MB";
    }
    const auto dot = file_name.rfind('.');
    const std::string ext = text::ascii_lower(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
    bool permitted = false;
    std::string allowed;
    for (auto e : permitted_extensions) {
        permitted = permitted || e == ext;
        allowed += (allowed.empty() ? "" : ", ") + std::string(e);
    }
    if (dot == std::string_view::npos || !permitted)
        return "Unsupported file type \"." + ext + "\" \u2014 allowed: " + allowed;
    return std::nullopt;
}

runtime::Task<std::expected<detail::MultipartReply, Failure>> detail::post_multipart(
    ApiHandle client, std::string path, std::string part_name, std::vector<std::uint8_t> bytes,
    std::string file_name) {
    // The bytes go out as they are, between a head and a tail: no copy of the file is made.
    const std::string boundary = new_boundary();
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part_name +
                             "\"; filename=\"" + quoted_file_name(file_name) + "\"\r\nContent-Type: " +
                             std::string(api::image_mime_for_name(file_name)) + "\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    std::vector<boost::asio::const_buffer> body{boost::asio::buffer(head), boost::asio::buffer(bytes),
                                                boost::asio::buffer(tail)};

    auto sending = send_raw(client, boost::beast::http::verb::post, client->base_url + path,
                            "multipart/form-data; boundary=" + boundary, std::move(body));
    auto raw = co_await std::move(sending);
    if (!raw) co_return std::unexpected(std::move(raw.error()));
    if (raw->status < 200 || raw->status > 299) {
        std::string message = api::reply_error_text(raw->text);
        std::string text = std::to_string(raw->status) + ": " + message;
        co_return std::unexpected(Failure{refusal_kind(raw->status), std::move(text), raw->status, std::move(message)});
    }

    auto json = parse_json(raw->text);
    if (!json) co_return std::unexpected(Failure{Failure::Kind::BadReply, std::move(json.error())});
    co_return MultipartReply{std::move(*json), std::move(raw->text)};
}

runtime::Task<std::expected<std::string, Failure>> upload_file(std::vector<std::uint8_t> bytes,
                                                                std::string file_name, ApiHandle client) {
    if (auto refusal = upload_refusal(bytes.size(), file_name))
        co_return std::unexpected(Failure{Failure::Kind::Local, std::move(*refusal)});

    auto posting = detail::post_multipart(std::move(client), "/files", "file", std::move(bytes), std::move(file_name));
    auto reply = co_await std::move(posting);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    const auto* key = api::rest_member(reply->json, "key");
    if (!key || !key->is_string() || key->get_ref<const std::string&>().empty())
        co_return std::unexpected(Failure{Failure::Kind::BadReply, "bad json: missing file key"});
    co_return key->get<std::string>();
}

}  // namespace quorvane::client
