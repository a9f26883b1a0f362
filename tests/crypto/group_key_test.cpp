/*
 * Seals a group key for one member, encrypts messages under such a key, and feeds both paths
 * damaged or mismatched input, which must give an empty result rather than a wrong value. A key
 * package opens with the member's secret plus the ephemeral public key returned beside it. A group
 * message carries its epoch in the wire text, while the reader has to supply the conversation id
 * again. Decrypted text must also pass the UTF-8 check before it is handed out.
 */
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/primitives.hpp"

namespace quorvane::crypto {
namespace {

TEST(GroupKeyPackage, OpensOnlyForTheMemberItWasSealedFor) {
    const auto member = x25519_generate();
    const auto other = x25519_generate();
    const Key32 group_key = random_array<32>();
    auto sealed = seal_group_key_for_member(base64_encode(member.public_key), group_key);
    ASSERT_TRUE(sealed);
    // 12 bytes of nonce, 32 of key and 16 of GCM tag make 60 bytes, which is 80 base64 characters;
    // the 32-byte public key takes 44 with padding.
    EXPECT_EQ(sealed->sealed_key.size(), 80u);
    EXPECT_EQ(sealed->eph_public_key.size(), 44u);
    EXPECT_EQ(open_group_key_package(member.secret, sealed->eph_public_key, sealed->sealed_key), group_key);
    EXPECT_FALSE(open_group_key_package(other.secret, sealed->eph_public_key, sealed->sealed_key));
    // A fresh ephemeral key for every sealing.
    EXPECT_NE(seal_group_key_for_member(base64_encode(member.public_key), group_key)->eph_public_key,
              sealed->eph_public_key);
}

TEST(GroupKeyPackage, RefusesBadInputs) {
    const auto member = x25519_generate();
    EXPECT_FALSE(seal_group_key_for_member(base64_encode(Bytes(31, 1)), Key32{}));
    EXPECT_FALSE(seal_group_key_for_member(base64_encode(Bytes(33, 1)), Key32{}));
    auto sealed = *seal_group_key_for_member(base64_encode(member.public_key), Key32{});
    // One byte less than a 12-byte nonce and a 16-byte tag need together.
    EXPECT_FALSE(open_group_key_package(member.secret, sealed.eph_public_key, base64_encode(Bytes(27, 0))));
    EXPECT_FALSE(open_group_key_package(member.secret, base64_encode(Bytes(31, 0)), sealed.sealed_key));
    auto raw = *base64_decode(sealed.sealed_key);
    // Byte 20 lies behind the nonce, in the encrypted key, so the tag no longer matches.
    raw[20] ^= 1;
    EXPECT_FALSE(open_group_key_package(member.secret, sealed.eph_public_key, base64_encode(raw)));
    // A sealed value that is not 32 bytes long is no group key.
    const auto eph = x25519_generate();
    // Built by hand with the same derivation the opener uses, so that the tag verifies and the
    // 31-byte length is what gets refused.
    const Key32 wrap = hkdf_sha256_32(*x25519(eph.secret, member.public_key), "quorvane-group-wrap-1");
    const Nonce12 nonce{};
    Bytes short_key(nonce.begin(), nonce.end());
    auto enc = *aes_gcm_seal(wrap, nonce, Bytes(31, 5));
    short_key.insert(short_key.end(), enc.begin(), enc.end());
    EXPECT_FALSE(open_group_key_package(member.secret, base64_encode(eph.public_key), base64_encode(short_key)));
}

TEST(GroupMessage, RoundTripAndTheEpochComesFromTheMessage) {
    const Key32 key = random_array<32>();
    auto wire = encrypt_group_message(key, 7, "c9", "{\"text\":\"hi\"}");
    ASSERT_TRUE(wire);
    EXPECT_EQ(decrypt_group_message(key, "c9", *wire), "{\"text\":\"hi\"}");
    EXPECT_FALSE(decrypt_group_message(key, "c10", *wire));
    EXPECT_FALSE(decrypt_group_message(random_array<32>(), "c9", *wire));
    auto bytes = *base64_decode(*wire);
    EXPECT_EQ(bytes[4], 7);
    // The epoch is also part of the associated data, so a message relabelled from 7 to 8 fails
    // authentication.
    bytes[4] = 8;
    EXPECT_FALSE(decrypt_group_message(key, "c9", base64_encode(bytes)));
    EXPECT_EQ(group_associated_data("c9", 1), "quorvane-group-1|c9|1");
}

TEST(GroupMessage, EmptyPlaintextAndShortTexts) {
    const Key32 key = random_array<32>();
    auto wire = *encrypt_group_message(key, 1, "c", "");
    // 36 bytes without any text: 8 of header, 12 of nonce and 16 of tag.
    EXPECT_EQ(wire.size(), 48u);
    EXPECT_EQ(decrypt_group_message(key, "c", wire), "");
    EXPECT_FALSE(is_group_ciphertext(wire));  // 36 bytes: left as it is on a page
    auto bytes = *base64_decode(wire);
    bytes.pop_back();
    EXPECT_FALSE(decrypt_group_message(key, "c", base64_encode(bytes)));
    bytes.push_back(0);
    bytes[0] = 'X';
    EXPECT_FALSE(decrypt_group_message(key, "c", base64_encode(bytes)));
    EXPECT_TRUE(is_group_ciphertext(*encrypt_group_message(key, 1, "c", "x")));
}

TEST(Utf8Check, EveryPositionOfABadByteIsFound) {
    // The check reads eight bytes at a time and then the rest one by one: a bad byte is found
    // in either part, and a good multi-byte letter passes in either.
    const std::string ascii = "a plaintext of twenty";
    // Runs to size() inclusive, so the byte is also appended at the end; at 7 and 15 the two-byte
    // letter straddles two eight-byte blocks.
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        std::string bad = ascii;
        bad.insert(at, "\xc3");
        EXPECT_FALSE(valid_utf8(bad)) << at;
        std::string good = ascii;
        good.insert(at, "\xc3\xbc");
        EXPECT_TRUE(valid_utf8(good)) << at;
    }
    EXPECT_TRUE(valid_utf8(ascii));
    EXPECT_TRUE(valid_utf8(""));
}

TEST(GroupMessage, APlaintextThatIsNotUtf8GivesNothing) {
    const Key32 key = random_array<32>();
    EXPECT_FALSE(decrypt_group_message(key, "c", *encrypt_group_message(key, 1, "c", "ok \xc3")));
    EXPECT_EQ(decrypt_group_message(key, "c", *encrypt_group_message(key, 1, "c", "ok \xc3\xbc")), "ok \xc3\xbc");
}

TEST(GroupMessage, DecryptorAcrossEpochs) {
    const Key32 key = random_array<32>();
    GroupDecryptor decryptor(key, "c");
    // Repeats an epoch, moves on, goes back, then takes the largest value: nothing kept from one
    // message may be applied to another epoch.
    for (std::uint32_t epoch : {1u, 1u, 2u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(decryptor.decrypt(*encrypt_group_message(key, epoch, "c", std::to_string(epoch))), std::to_string(epoch));
}

}  // namespace
}  // namespace quorvane::crypto
