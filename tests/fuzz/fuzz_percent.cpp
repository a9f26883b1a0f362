// Percent-encoding of path segments and query values: the output holds only unreserved
// characters and escapes, and decoding it gives the input back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/shell_text.hpp"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // the encoder writes upper-case escapes only
}

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string encoded = quorvane::util::percent_encode(input);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (unreserved(c)) {
            decoded += c;
            continue;
        }
        if (c != '%' || i + 2 >= encoded.size()) std::abort();
        const int hi = hex_value(encoded[i + 1]), lo = hex_value(encoded[i + 2]);
        if (hi < 0 || lo < 0) std::abort();
        decoded += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (decoded != input) std::abort();
    return 0;
}
