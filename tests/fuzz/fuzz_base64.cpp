// Base64 over any text: decoding never crashes, the size found without decoding is the decoded
// size, an accepted text is the one encoding of its bytes, decoding onto bytes already there adds
// exactly those bytes or nothing, and any bytes survive the round trip.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "crypto/base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::crypto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto decoded = base64_decode(text);
    const auto decoded_size = base64_decoded_size(text);
    if (decoded.has_value() != decoded_size.has_value()) std::abort();
    if (decoded) {
        if (decoded->size() != *decoded_size) std::abort();
        if (base64_encode(*decoded) != text) std::abort();
    }

    const Bytes before = {1, 2, 3};
    Bytes onto = before;
    if (base64_decode_onto(text, onto) != decoded.has_value()) std::abort();
    if (!std::equal(before.begin(), before.end(), onto.begin(), onto.begin() + 3)) std::abort();
    if (decoded ? !std::equal(onto.begin() + 3, onto.end(), decoded->begin(), decoded->end()) : onto.size() != 3)
        std::abort();

    const ByteView bytes(data, size);
    const auto again = base64_decode(base64_encode(bytes));
    if (!again || !std::equal(again->begin(), again->end(), bytes.begin(), bytes.end())) std::abort();
    return 0;
}
