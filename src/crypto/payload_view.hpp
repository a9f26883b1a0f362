#pragma once
// A payload read in place: its members as views into the plaintext, for a reader that copies
// them where it wants them (a page's message keeps its own strings' memory).
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane::crypto {

struct PayloadView {
    std::string_view text{};
    std::optional<std::string_view> att_key{};
    std::optional<std::string_view> att_nonce{};
    std::optional<std::string_view> copy_id{};
    std::optional<std::string_view> seen_mark{};
    std::optional<std::uint8_t> v{};
};

//! The shape every client writes (known members, strings without escapes) with the answer
//! decode_payload gives; nothing for any other text, which only decode_payload reads.
std::optional<PayloadView> read_plain_payload(std::string_view text);
//! The same into `out`, without a copy of the view; false (and `out` unspecified) for any other text.
bool read_plain_payload(std::string_view text, PayloadView& out);

}  // namespace quorvane::crypto
