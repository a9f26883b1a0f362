#include "crypto/payload.hpp"

#include <array>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

// The filler is at least this long, so even a payload that already ends on a bucket carries
// 144 random bits and two equal texts never give equal plaintexts.
constexpr std::size_t min_filler = 24;

constexpr std::string_view filler_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

//! `length` random characters of the base64 alphabet; a length divisible by four is itself the
//! standard base64 of random bytes.
std::string random_filler(std::size_t length) {
    Bytes bytes = random_bytes(length);
    std::string out(length, 'A');
    for (std::size_t i = 0; i < length; ++i) out[i] = filler_alphabet[bytes[i] & 0x3F];
    return out;
}

}  // namespace

std::string encode_payload(const MessagePayload& payload) {
    std::string out = "{\"text\":" + json_quote(payload.text);
    auto member = [&](std::string_view key, const std::optional<std::string>& value) {
        if (!value) return;
        out += ",\"";
        out += key;
        out += "\":";
        out += json_quote(*value);
    };
    member("att_key", payload.att_key);
    member("att_nonce", payload.att_nonce);
    member("pad", payload.pad);
    if (payload.v) out += ",\"v\":" + std::to_string(*payload.v);
    out += '}';
    return out;
}

std::size_t padding_bucket(std::size_t length) {
    for (std::size_t bucket : {64, 128, 256, 512, 1024, 2048, 4096, 8192})
        if (length <= bucket) return bucket;
    return (length + 4095) / 4096 * 4096;
}

std::string encode_payload_padded(const MessagePayload& payload) {
    MessagePayload padded = payload;
    padded.v = 2;
    padded.pad = std::string();
    // The filler's characters need no escaping, so each one adds exactly one byte.
    const std::size_t bare = encode_payload(padded).size();
    const std::size_t filler = padding_bucket(bare + min_filler) - bare;
    padded.pad = random_filler(filler);
    return encode_payload(padded);
}

std::optional<MessagePayload> decode_payload(std::string_view text) {
    auto doc = parse_strict_json(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    MessagePayload out;
    const std::string* body = json_string(*doc, "text");
    if (!body) return std::nullopt;
    out.text = *body;
    // Optional texts: missing or null are absent; any other type makes the document invalid.
    auto optional_text = [&](std::string_view key, std::optional<std::string>& into) {
        auto it = doc->find(key);
        if (it == doc->end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        into = it->get<std::string>();
        return true;
    };
    std::optional<std::string> pad;
    if (!optional_text("att_key", out.att_key) || !optional_text("att_nonce", out.att_nonce) ||
        !optional_text("pad", pad))
        return std::nullopt;
    if (auto it = doc->find("v"); it != doc->end() && !it->is_null()) {
        auto v = json_integer(*doc, "v", 0, 255);
        if (!v) return std::nullopt;
        out.v = static_cast<std::uint8_t>(*v);
    }
    return out;
}

}  // namespace quorvane::crypto
