/*
 * Hashes byte strings, draws random bytes, and converts bytes to and from unpadded URL-safe
 * base64. The encoder's table and the decoder's digit_of are inverses of each other and have to
 * change together. No state is kept between calls. Malformed text comes back as an error value,
 * whereas a failed random source ends the process.
 */
#include "tessaloy/digest.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace tessaloy {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int digit_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}
}  // namespace

// The parts run into one digest with no separators or lengths, so {"ab", "c"} and {"a", "bc"} hash
// alike; a caller that must tell them apart needs parts of fixed length.
Key32 sha256(std::initializer_list<ByteView> parts) {
  Key32 out{};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(ctx, p.data(), p.size());
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx, out.data(), &n);
  EVP_MD_CTX_free(ctx);
  return out;
}

void random_bytes(std::span<std::uint8_t> out) {
  // A failing system random source leaves no safe way to go on.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) std::abort();
}

std::string base64url_encode(ByteView data) {
  std::string out;
  // The exact unpadded length: 1 byte gives 6 / 3 = 2 symbols, 2 bytes give 10 / 3 = 3, 3 bytes
  // give 14 / 3 = 4.
  out.reserve((data.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out.push_back(alphabet[(v >> s) & 63]);
  }
  std::size_t rest = data.size() - i;
  if (rest == 1) {
    std::uint32_t v = data[i] << 16;
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
  } else if (rest == 2) {
    std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(alphabet[(v >> 6) & 63]);
  }
  return out;
}

std::expected<Bytes, std::string> base64url_decode(std::string_view text) {
  // One symbol left over after groups of four would carry six bits, less than a byte, so no input
  // encodes to such a length.
  if (text.size() % 4 == 1) return std::unexpected("invalid length " + std::to_string(text.size()));
  Bytes out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int d = digit_of(text[i]);
    if (d < 0) return std::unexpected("invalid byte " + std::to_string(static_cast<unsigned char>(text[i])) +
                                      ", offset " + std::to_string(i));
    acc = (acc << 6) | static_cast<std::uint32_t>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      // Keeps just the bits not yet written out. "QQ" gives 16 and 16, so acc is 1040: byte 65
      // goes out and 0 remains. "QR" leaves 1, which the check after the loop rejects.
      acc &= (1u << bits) - 1;
    }
  }
  if (acc != 0) return std::unexpected("invalid last symbol, offset " + std::to_string(text.size() - 1));
  return out;
}

}  // namespace tessaloy
