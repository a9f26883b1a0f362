#pragma once
// The plaintext of every encrypted message: a small JSON document with the text, the key and
// nonce of an attachment, and an optional random filler that hides the text's length.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::crypto {

struct MessagePayload {
    // Every member has an initialiser: g++ 12 warns about designated initialisers that leave
    // out a member without one.
    std::string text{};
    std::optional<std::string> att_key{};
    std::optional<std::string> att_nonce{};
    //! When the sender wrote it (milliseconds since 1970-01-01 UTC): carried only by a copy stored
    //! late, which shows by it rather than by the time the backend stored it. Readers that do not
    //! know it ignore it as any unknown member.
    std::optional<std::int64_t> sent_at{};
    //! The id its sender gave the message when it first wrote it, the same in every stored copy
    //! of it: a copy stored again after its sender stopped before it knew the first was stored
    //! shows once. Optional, ignored by readers that do not know it.
    std::optional<std::string> copy_id{};
    //! The backend's time of the newest message its sender had seen in the conversation when it
    //! wrote it: a copy stored late shows after that message. Carried with `sent_at` only.
    std::optional<std::int64_t> seen_at{};
    std::optional<std::string> pad{};
    std::optional<std::uint8_t> v{};
    bool operator==(const MessagePayload&) const = default;
};

//! Compact JSON, members in the order text, att_key, att_nonce, sent_at, copy_id, seen_at, pad,
//! v; absent ones left out.
std::string encode_payload(const MessagePayload& payload);
//! The JSON of a copy with `v` 2 and a random `pad` sized so that the whole document is exactly
//! one bucket long (64, 128, ... 8192 bytes, then multiples of 4096).
std::string encode_payload_padded(const MessagePayload& payload);
//! A decrypted plaintext read back; `pad` is dropped, and a `sent_at` or `seen_at` that is no
//! whole number from 0 up, or a `copy_id` that is no string, is left out. Nothing when it is not a payload.
std::optional<MessagePayload> decode_payload(std::string_view text);

//! The bucket a document of `length` bytes is padded to.
std::size_t padding_bucket(std::size_t length);

}  // namespace quorvane::crypto
