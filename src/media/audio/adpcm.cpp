#include "media/audio/adpcm.hpp"

#include <algorithm>
#include <array>

namespace quorvane::media {

namespace {

constexpr std::array<std::int32_t, 89> step_table{
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::array<std::int32_t, 16> index_table{-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

std::int32_t clamp_sample(std::int32_t v) { return std::clamp(v, -32768, 32767); }
std::int32_t clamp_index(std::int32_t i) { return std::clamp(i, 0, adpcm_max_step_index); }

//! One code's reconstructed difference from the predictor, without its sign.
std::int32_t code_difference(std::int32_t step, unsigned code) {
    std::int32_t d = step >> 3;
    if (code & 4) d += step;
    if (code & 2) d += step >> 1;
    if (code & 1) d += step >> 2;
    return d;
}

}  // namespace

std::vector<std::uint8_t> adpcm_encode(AdpcmState& state, std::span<const std::int16_t> samples) {
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() > adpcm_frame_samples + 1 ? (samples.size() + 1) / 2 + adpcm_header_bytes
                                                         : adpcm_packet_bytes);
    const auto predictor = static_cast<std::uint16_t>(static_cast<std::int16_t>(state.predictor));
    out.push_back(adpcm_magic);
    out.push_back(static_cast<std::uint8_t>(predictor & 0xFF));
    out.push_back(static_cast<std::uint8_t>(predictor >> 8));
    out.push_back(static_cast<std::uint8_t>(state.step_index));

    unsigned waiting = 0;
    bool has_waiting = false;
    for (const std::int16_t s : samples) {
        const std::int32_t step = step_table[static_cast<std::size_t>(state.step_index)];
        const std::int32_t diff = s - state.predictor;
        const bool negative = diff < 0;
        std::int32_t mag = negative ? -diff : diff;
        unsigned bits = 0;
        if (mag >= step) {
            bits |= 4;
            mag -= step;
        }
        if (mag >= step >> 1) {
            bits |= 2;
            mag -= step >> 1;
        }
        if (mag >= step >> 2) bits |= 1;
        const std::int32_t vpdiff = code_difference(step, bits);
        state.predictor = clamp_sample(negative ? state.predictor - vpdiff : state.predictor + vpdiff);
        const unsigned code = (negative ? 8u : 0u) | bits;
        state.step_index = clamp_index(state.step_index + index_table[code]);
        if (has_waiting) {
            out.push_back(static_cast<std::uint8_t>(waiting | code << 4));
            has_waiting = false;
        } else {
            waiting = code;
            has_waiting = true;
        }
    }
    if (has_waiting) out.push_back(static_cast<std::uint8_t>(waiting));
    return out;
}

std::optional<std::vector<std::int16_t>> adpcm_decode(std::span<const std::uint8_t> packet) {
    if (packet.size() < adpcm_header_bytes || packet.size() > adpcm_max_packet_bytes) return std::nullopt;
    if (packet[0] != adpcm_magic) return std::nullopt;
    std::int32_t predictor = static_cast<std::int16_t>(static_cast<std::uint16_t>(packet[1] | packet[2] << 8));
    std::int32_t index = std::min<std::int32_t>(packet[3], adpcm_max_step_index);

    std::vector<std::int16_t> out;
    out.reserve(2 * (packet.size() - adpcm_header_bytes));
    const auto decode = [&](unsigned code) {
        const std::int32_t step = step_table[static_cast<std::size_t>(index)];
        const std::int32_t vpdiff = code_difference(step, code & 7);
        predictor = clamp_sample((code & 8) ? predictor - vpdiff : predictor + vpdiff);
        index = clamp_index(index + index_table[code]);
        out.push_back(static_cast<std::int16_t>(predictor));
    };
    for (const std::uint8_t byte : packet.subspan(adpcm_header_bytes)) {
        decode(byte & 0x0Fu);
        decode(byte >> 4);
    }
    return out;
}

}  // namespace quorvane::media
