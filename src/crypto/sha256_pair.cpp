#include "crypto/sha256_pair.hpp"

#include <immintrin.h>

#include <cstring>

#include "crypto/primitives.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::size_t block_size = 64;

alignas(16) constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

//! A message as the compression reads it: its whole blocks where they are, then the last bytes
//! with the 0x80 marker, zeros and the length in bits (one block, or two when they do not fit).
struct PaddedBlocks {
    const std::uint8_t* whole_blocks;
    std::size_t whole;
    std::size_t count;
    std::array<std::uint8_t, 2 * block_size> tail{};

    explicit PaddedBlocks(ByteView message)
        : whole_blocks(message.data()), whole(message.size() / block_size) {
        const std::size_t rest = message.size() - whole * block_size;
        if (rest > 0) std::memcpy(tail.data(), message.data() + whole * block_size, rest);
        tail[rest] = 0x80;
        const std::size_t tail_size = rest + 9 <= block_size ? block_size : 2 * block_size;
        const std::uint64_t bits = std::uint64_t(message.size()) * 8;
        for (std::size_t i = 0; i < 8; ++i) tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
        count = whole + tail_size / block_size;
    }
    const std::uint8_t* block(std::size_t i) const {
        return i < whole ? whole_blocks + i * block_size : tail.data() + (i - whole) * block_size;
    }
};

//! The eight state words in the two registers the SHA instructions take: A, B, E, F and C, D, G, H.
struct ShaState {
    __m128i abef;
    __m128i cdgh;
};

// The compression of `Ways` messages side by side, one block each. The rounds of one message
// depend on each other; those of the other message fill the wait. More than two would spill
// the sixteen vector registers.
template <int Ways>
__attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline void compress(ShaState (&state)[Ways],
                                                                                const std::uint8_t* const (&blocks)[Ways]) {
    const __m128i big_endian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i abef[Ways], cdgh[Ways], schedule[Ways][4];
    for (int w = 0; w < Ways; ++w) {
        abef[w] = state[w].abef;
        cdgh[w] = state[w].cdgh;
        for (int i = 0; i < 4; ++i)
            schedule[w][i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[w] + 16 * i)),
                                              big_endian);
    }
    // Four rounds per step: two instructions of two rounds each, then the next four schedule words.
#pragma GCC unroll 16
    for (int step = 0; step < 16; ++step) {
        const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(round_constants + 4 * step));
        __m128i words[Ways];
        for (int w = 0; w < Ways; ++w) {
            words[w] = _mm_add_epi32(schedule[w][step & 3], k);
            cdgh[w] = _mm_sha256rnds2_epu32(cdgh[w], abef[w], words[w]);
        }
        for (int w = 0; w < Ways; ++w)
            abef[w] = _mm_sha256rnds2_epu32(abef[w], cdgh[w], _mm_shuffle_epi32(words[w], 0x0e));
        if (step < 12) {
            for (int w = 0; w < Ways; ++w) {
                __m128i* s = schedule[w];
                __m128i next = _mm_sha256msg1_epu32(s[step & 3], s[(step + 1) & 3]);
                next = _mm_add_epi32(next, _mm_alignr_epi8(s[(step + 3) & 3], s[(step + 2) & 3], 4));
                s[step & 3] = _mm_sha256msg2_epu32(next, s[(step + 3) & 3]);
            }
        }
    }
    for (int w = 0; w < Ways; ++w) {
        state[w].abef = _mm_add_epi32(state[w].abef, abef[w]);
        state[w].cdgh = _mm_add_epi32(state[w].cdgh, cdgh[w]);
    }
}

__attribute__((target("sha,ssse3,sse4.1"))) Sha256Digest digest_of(const ShaState& state) {
    std::uint32_t abef[4], cdgh[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(abef), state.abef);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cdgh), state.cdgh);
    const std::uint32_t words[8] = {abef[3], abef[2], cdgh[3], cdgh[2], abef[1], abef[0], cdgh[1], cdgh[0]};
    Sha256Digest out{};
    for (std::size_t i = 0; i < 8; ++i)
        for (std::size_t j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * j));
    return out;
}

__attribute__((target("sha,ssse3,sse4.1"))) std::array<Sha256Digest, 2> sha256_pair_sha_instructions(ByteView first,
                                                                                                       ByteView second) {
    const PaddedBlocks a(first), b(second);
    const ShaState initial{_mm_set_epi32(0x6a09e667, int(0xbb67ae85), 0x510e527f, int(0x9b05688c)),
                           _mm_set_epi32(0x3c6ef372, int(0xa54ff53a), 0x1f83d9ab, 0x5be0cd19)};
    ShaState both[2] = {initial, initial};
    const std::size_t shared = std::min(a.count, b.count);
    for (std::size_t i = 0; i < shared; ++i) compress<2>(both, {a.block(i), b.block(i)});
    // The longer message's last blocks alone.
    const std::size_t longer = a.count > b.count ? 0 : 1;
    const PaddedBlocks& blocks = longer == 0 ? a : b;
    ShaState alone[1] = {both[longer]};
    for (std::size_t i = shared; i < blocks.count; ++i) compress<1>(alone, {blocks.block(i)});
    both[longer] = alone[0];
    return {digest_of(both[0]), digest_of(both[1])};
}

bool has_sha_instructions() {
    static const bool yes = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    return yes;
}

}  // namespace

bool sha256_pair_uses_sha_instructions() { return has_sha_instructions(); }

std::array<Sha256Digest, 2> sha256_pair(ByteView first, ByteView second) {
    if (has_sha_instructions()) return sha256_pair_sha_instructions(first, second);
    return {sha256(first), sha256(second)};
}

}  // namespace quorvane::crypto
