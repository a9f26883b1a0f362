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
    //! The mark (`copy_mark`) of the last message from the other side that its writer had seen
    //! when it wrote this one: a copy stored late is shown above this message only when it is the
    //! one this names. Optional, ignored by readers that do not know it.
    std::optional<std::string> seen_mark{};
    std::optional<std::string> pad{};
    std::optional<std::uint8_t> v{};
    bool operator==(const MessagePayload&) const = default;
};

//! Compact JSON, members in the order text, att_key, att_nonce, sent_at, copy_id, seen_at,
//! seen_mark, pad, v; absent ones left out.
std::string encode_payload(const MessagePayload& payload);
//! The JSON of a copy with `v` 2 and a random `pad` sized so that the whole document is exactly
//! one bucket long (64, 128, ... 8192 bytes, then multiples of 4096).
std::string encode_payload_padded(const MessagePayload& payload);
//! A decrypted plaintext read back; `pad` is dropped, and a `sent_at` or `seen_at` that is no
//! whole number from 0 up, or a `copy_id` or `seen_mark` that is no string, is left out. Nothing when it is not a payload.
std::optional<MessagePayload> decode_payload(std::string_view text);

//! A message's mark: the first 16 hexadecimal digits of the SHA-256 of its text (a photo's
//! caption, empty for none), which the other side can take of what it was shown live too.
std::string text_mark(std::string_view text);
//! The copy id a direct message is given when it is written: "out-<ms>-<n>-<mark of its text>".
std::string new_copy_id(std::int64_t written_ms, std::size_t n, std::string_view text);
//! The mark a copy id carries (its last 16 digits after a dash); none for an id of an earlier
//! version ("out-<ms>-<n>") or of any other shape.
std::optional<std::string_view> copy_mark(std::string_view copy_id);

//! The bucket a document of `length` bytes is padded to.
std::size_t padding_bucket(std::size_t length);

}  // namespace quorvane::crypto
