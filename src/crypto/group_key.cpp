/*
 * Seals a group's key for single members and encrypts the group's messages under keys derived from
 * it. A member's package is made by an ephemeral X25519 exchange, HKDF and AES-GCM, and opening it
 * repeats the exchange from the other side. Messages never use the group key directly: each epoch
 * has a derived key, and the epoch travels in the message so the reader can derive the same one.
 * Sealing and opening must agree on labels, byte order and associated data, or authentication
 * fails.
 */
#include "crypto/group_key.hpp"

#include <algorithm>

#include "crypto/base64.hpp"
#include "crypto/labels.hpp"
#include "crypto/primitives.hpp"

namespace quorvane::crypto {

namespace {

// Lowest byte first, matching the loops that write the epoch: bytes 01 02 00 00 read as 1 + 2 *
// 256 = 513.
std::uint32_t group_epoch_le(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

struct GroupWire {
    std::uint32_t epoch;
    Nonce12 nonce;
    // A view into the buffer that was parsed, not a copy, so that buffer must outlive the
    // GroupWire.
    ByteView sealed;
};

std::optional<GroupWire> read_group_wire(const Bytes& bytes) {
    // The layout is the mark at 0, epoch at 4, nonce at 8 and sealed text with its 16-byte tag
    // from 20. The smallest size, 4 + 4 + 12 + 16 = 36, is an empty message; testing it first
    // keeps every read below in bounds.
    if (bytes.size() < vgk1_min_size || !std::equal(bytes.begin(), bytes.begin() + 4, "VGK1")) return std::nullopt;
    GroupWire wire{group_epoch_le(bytes.data() + 4), {}, ByteView(bytes.data() + 20, bytes.size() - 20)};
    std::copy_n(bytes.begin() + 8, 12, wire.nonce.begin());
    return wire;
}

}  // namespace

std::optional<SealedGroupKey> seal_group_key_for_member(std::string_view member_public_key_b64, const Key32& group_key) {
    auto member = base64_decode_exact<32>(member_public_key_b64);
    if (!member) return std::nullopt;
    X25519KeyPair eph = x25519_generate();
    auto shared = x25519(eph.secret, *member);
    wipe(eph.secret);
    if (!shared) return std::nullopt;
    Key32 wrap = hkdf_sha256_32(*shared, labels::group_wrap);
    wipe(*shared);
    const Nonce12 nonce = random_array<12>();
    auto sealed = aes_gcm_seal(wrap, nonce, group_key);
    wipe(wrap);
    if (!sealed) return std::nullopt;
    // The nonce goes in front, as the opener needs it: 12 + 32 + 16 = 60 bytes, or 80 base64
    // characters.
    Bytes out(nonce.begin(), nonce.end());
    out.insert(out.end(), sealed->begin(), sealed->end());
    return SealedGroupKey{base64_encode(eph.public_key), base64_encode(out)};
}

std::optional<Key32> open_group_key_package(const Key32& my_secret, std::string_view eph_public_key_b64,
                                            std::string_view sealed_key_b64) {
    auto eph = base64_decode_exact<32>(eph_public_key_b64);
    auto sealed = base64_decode(sealed_key_b64);
    // Room for the nonce and the tag is checked before either is split off, so the subtraction
    // below cannot wrap.
    if (!eph || !sealed || sealed->size() < 12 + 16) return std::nullopt;
    auto shared = x25519(my_secret, *eph);
    if (!shared) return std::nullopt;
    Key32 wrap = hkdf_sha256_32(*shared, labels::group_wrap);
    wipe(*shared);
    Nonce12 nonce{};
    std::copy_n(sealed->begin(), 12, nonce.begin());
    auto plain = aes_gcm_open(wrap, nonce, ByteView(sealed->data() + 12, sealed->size() - 12));
    wipe(wrap);
    if (!plain || plain->size() != 32) return std::nullopt;
    Key32 key{};
    std::copy(plain->begin(), plain->end(), key.begin());
    wipe(*plain);
    return key;
}

// Derives from 36 bytes, the group key followed by the epoch in four little-endian bytes. Changing
// that order would make existing messages undecryptable.
Key32 group_message_key(const Key32& group_key, std::uint32_t epoch) {
    std::array<std::uint8_t, 36> material{};
    std::copy(group_key.begin(), group_key.end(), material.begin());
    for (int i = 0; i < 4; ++i) material[32 + i] = static_cast<std::uint8_t>(epoch >> (8 * i));
    Key32 key = hkdf_sha256_32(material, labels::group_message);
    wipe(material);
    return key;
}

// For conversation "c1" and epoch 7 this is the label followed by "|c1|7". It is authenticated but
// not sent, so a message moved to another conversation fails to open.
std::string group_associated_data(std::string_view conversation_id, std::uint32_t epoch) {
    std::string out(labels::group_associated_data);
    out += '|';
    out += conversation_id;
    out += '|';
    out += std::to_string(epoch);
    return out;
}

std::optional<std::string> encrypt_group_message(const Key32& group_key, std::uint32_t epoch,
                                                 std::string_view conversation_id, std::string_view plaintext) {
    Key32 key = group_message_key(group_key, epoch);
    const Nonce12 nonce = random_array<12>();
    auto sealed = aes_gcm_seal(key, nonce, as_bytes(plaintext), as_bytes(group_associated_data(conversation_id, epoch)));
    wipe(key);
    if (!sealed) return std::nullopt;
    Bytes wire{'V', 'G', 'K', '1'};
    for (int i = 0; i < 4; ++i) wire.push_back(static_cast<std::uint8_t>(epoch >> (8 * i)));
    wire.insert(wire.end(), nonce.begin(), nonce.end());
    wire.insert(wire.end(), sealed->begin(), sealed->end());
    return base64_encode(wire);
}

std::optional<std::string> decrypt_group_message(const Key32& group_key, std::string_view conversation_id,
                                                 std::string_view text) {
    GroupDecryptor decryptor(group_key, conversation_id);
    return decryptor.decrypt(text);
}

GroupDecryptor::GroupDecryptor(const Key32& group_key, std::string_view conversation_id)
    : group_key_(group_key), conversation_id_(conversation_id) {}

// The object holds its own copy of the group key, so that copy is wiped here; the caller's key is
// untouched.
GroupDecryptor::~GroupDecryptor() { wipe(group_key_); }

std::optional<std::string> GroupDecryptor::decrypt(std::string_view text) {
    auto bytes = base64_decode(text);
    if (!bytes) return std::nullopt;
    return decrypt_bytes(*bytes);
}

std::optional<std::string> GroupDecryptor::decrypt_bytes(const Bytes& bytes) {
    auto wire = read_group_wire(bytes);
    if (!wire) return std::nullopt;
    // An empty `epoch_` differs from every number, so the first message always derives. After
    // that, a run of messages from one epoch reuses the opener and associated data; only the last
    // epoch is kept, so alternating epochs derive each time.
    if (epoch_ != wire->epoch) {
        Key32 message_key = group_message_key(group_key_, wire->epoch);
        opener_.emplace(message_key);
        wipe(message_key);
        associated_data_ = group_associated_data(conversation_id_, wire->epoch);
        epoch_ = wire->epoch;
    }
    return opener_->open_text(wire->nonce, wire->sealed, as_bytes(associated_data_));
}

bool group_ciphertext_bytes_into(std::string_view text, Bytes& out) {
    // The size test must come before the comparison of the first four bytes. 37 is one more than
    // the parser's minimum, so an empty message does not count here although GroupDecryptor would
    // take it.
    return base64_decode_into(text, out) && out.size() >= 37 && std::equal(out.begin(), out.begin() + 4, "VGK1");
}

std::optional<Bytes> group_ciphertext_bytes(std::string_view text) {
    Bytes bytes;
    if (!group_ciphertext_bytes_into(text, bytes)) return std::nullopt;
    return bytes;
}

bool is_group_ciphertext(std::string_view text) { return group_ciphertext_bytes(text).has_value(); }

}  // namespace quorvane::crypto
