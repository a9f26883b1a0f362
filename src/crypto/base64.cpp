#include "crypto/base64.hpp"

#include <array>

#include <immintrin.h>

namespace quorvane::crypto {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> decode_table = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

// The same digits already shifted into their place in a group of four; a character outside
// the alphabet sets the top bit, which a whole text's groups collect in one word.
constexpr std::uint32_t not_a_digit = 0x80000000u;
constexpr std::array<std::uint32_t, 256> shifted_table(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = decode_table[c] < 0 ? not_a_digit : static_cast<std::uint32_t>(decode_table[c]) << shift;
    return table;
}
constexpr auto digit0 = shifted_table(18), digit1 = shifted_table(12), digit2 = shifted_table(6), digit3 = shifted_table(0);

}  // namespace

std::string base64_encode(ByteView bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out.push_back(alphabet[(v >> shift) & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    std::uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    out.push_back(alphabet[(v >> 18) & 0x3F]);
    out.push_back(alphabet[(v >> 12) & 0x3F]);
    out.push_back(rest == 2 ? alphabet[(v >> 6) & 0x3F] : '=');
    out.push_back('=');
    return out;
}

namespace {

//! The decoded size of a canonical text, else nothing.
std::optional<std::size_t> decoded_size(std::string_view text, std::size_t& padding) {
    if (text.size() % 4 != 0) return std::nullopt;
    padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - padding;
}

// Thirty-two digits at a time with AVX2 (the method of Muła and Lemire): each character's class
// comes from two nibble tables, the digit from a table of offsets, and three steps pack four
// digits into three bytes. Blocks run while 45 characters remain, so every 32-byte store stays
// inside the output and the padded last group is left to the loop below. Returns how many
// characters were decoded; it stops before a block holding a character outside the alphabet,
// which the loop below then refuses.
__attribute__((target("avx2"))) std::size_t decode_blocks_avx2(std::string_view text, std::uint8_t* out) {
    const __m256i lut_lo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                            0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                            0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lut_hi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                            0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                            0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lut_roll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                              -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask_2f = _mm256_set1_epi8(0x2f);
    const __m256i pack_pairs = _mm256_set1_epi32(0x01400140);
    const __m256i pack_quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10,
                                           9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::size_t done = 0;
    for (; text.size() - done >= 45; done += 32, out += 24) {
        __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + done));
        const __m256i hi_nibbles = _mm256_and_si256(_mm256_srli_epi32(chars, 4), mask_2f);
        const __m256i lo = _mm256_shuffle_epi8(lut_lo, _mm256_and_si256(chars, mask_2f));
        const __m256i hi = _mm256_shuffle_epi8(lut_hi, hi_nibbles);
        if (!_mm256_testz_si256(lo, hi)) break;
        const __m256i slash = _mm256_cmpeq_epi8(chars, mask_2f);
        chars = _mm256_add_epi8(chars, _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(slash, hi_nibbles)));
        const __m256i pairs = _mm256_maddubs_epi16(chars, pack_pairs);
        const __m256i quads = _mm256_madd_epi16(pairs, pack_quads);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, order), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    }
    return done;
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

//! Checks the text and, when `out` is given, writes its bytes there.
bool decode_into(std::string_view text, std::size_t padding, std::uint8_t* out) {
    const auto digit = [&](std::size_t i) { return decode_table[static_cast<unsigned char>(text[i])]; };
    // Every group but a padded last one: four digits, three bytes. A character outside the
    // alphabet ("=" included) is found once all are read; `out` is unspecified then.
    const std::size_t whole = padding == 0 ? text.size() : text.size() - 4;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint32_t seen = 0;
    std::size_t first = 0;
    if (out != nullptr && text.size() >= 45 && has_avx2()) {
        first = decode_blocks_avx2(text, out);
        out += first / 4 * 3;
    }
    for (std::size_t i = first; i < whole; i += 4) {
        const std::uint32_t v = digit0[in[i]] | digit1[in[i + 1]] | digit2[in[i + 2]] | digit3[in[i + 3]];
        seen |= v;
        if (out == nullptr) continue;
        out[0] = static_cast<std::uint8_t>(v >> 16);
        out[1] = static_cast<std::uint8_t>(v >> 8);
        out[2] = static_cast<std::uint8_t>(v);
        out += 3;
    }
    if (seen & not_a_digit) return false;
    if (padding == 0) return true;
    // The padded last group: two or three digits. The bits below the last whole byte must be
    // zero, otherwise two texts would give one value.
    const std::size_t i = whole;
    const int a = digit(i), b = digit(i + 1), c = padding == 1 ? digit(i + 2) : 0;
    if ((a | b | c) < 0) return false;
    const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6);
    if ((padding == 2 ? v & 0xFFFF : v & 0xFF) != 0) return false;
    if (out == nullptr) return true;
    *out++ = static_cast<std::uint8_t>(v >> 16);
    if (padding == 1) *out = static_cast<std::uint8_t>(v >> 8);
    return true;
}

}  // namespace

std::optional<Bytes> base64_decode(std::string_view text) {
    std::size_t padding = 0;
    const auto size = decoded_size(text, padding);
    if (!size) return std::nullopt;
    Bytes out(*size);
    if (!decode_into(text, padding, out.data())) return std::nullopt;
    return out;
}

bool base64_decode_into(std::string_view text, Bytes& out) {
    out.clear();
    return base64_decode_onto(text, out);
}

bool base64_decode_onto(std::string_view text, Bytes& out) {
    std::size_t padding = 0;
    const auto size = decoded_size(text, padding);
    if (!size) return false;
    const std::size_t start = out.size();
    out.resize(start + *size);
    if (decode_into(text, padding, out.data() + start)) return true;
    out.resize(start);
    return false;
}

bool base64_decode_exact_into(std::string_view text, std::span<std::uint8_t> out) {
    std::size_t padding = 0;
    const auto size = decoded_size(text, padding);
    return size && *size == out.size() && decode_into(text, padding, out.data());
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
    std::size_t padding = 0;
    const auto size = decoded_size(text, padding);
    if (!size || !decode_into(text, padding, nullptr)) return std::nullopt;
    return size;
}

}  // namespace quorvane::crypto
