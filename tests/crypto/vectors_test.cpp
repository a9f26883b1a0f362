// Our code against published RFC vectors and against vectors that Python's cryptography package
// made independently (tests/crypto/vectors/vectors.py).
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "crypto/attachment.hpp"
#include "crypto/group_key.hpp"
#include "crypto/labels.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"
#include "crypto/sha256_pair.hpp"
#include "data_dir.hpp"
#include "vectors.hpp"

namespace quorvane::crypto {
namespace {

using testing::hex;
using testing::key_b64;
using testing::python_vectors;

// The text must hold no more than 64 hex digits; with fewer, the last bytes of the key stay zero.
Key32 key_hex(std::string_view text) {
    Key32 k{};
    auto b = hex(text);
    std::copy(b.begin(), b.end(), k.begin());
    return k;
}

TEST(RfcVectors, HkdfSha256WithEmptySaltAndInfo) {
    const auto& v = python_vectors()["rfc"]["hkdf_rfc5869_a3"];
    // The size of this buffer tells hkdf_sha256 how many bytes to derive, so it is set from the
    // vector before the call.
    Bytes okm(v["length"].get<std::size_t>());
    ASSERT_TRUE(hkdf_sha256(hex(v["ikm"].get<std::string>()), "", okm));
    EXPECT_EQ(okm, hex(v["okm"].get<std::string>()));
}

TEST(RfcVectors, X25519PublicKeysAndSharedSecret) {
    const auto& v = python_vectors()["rfc"]["x25519_rfc7748"];
    const Key32 a = key_hex(v["alice_secret"].get<std::string>());
    const Key32 b = key_hex(v["bob_secret"].get<std::string>());
    EXPECT_EQ(x25519_public(a), key_hex(v["alice_public"].get<std::string>()));
    EXPECT_EQ(x25519_public(b), key_hex(v["bob_public"].get<std::string>()));
    // Each side's secret with the other side's public key has to reach the same published value.
    EXPECT_EQ(x25519(a, *x25519_public(b)), key_hex(v["shared"].get<std::string>()));
    EXPECT_EQ(x25519(b, *x25519_public(a)), key_hex(v["shared"].get<std::string>()));
}

TEST(RfcVectors, X25519RefusesALowOrderPoint) {
    // The all-zero point gives an all-zero secret, which must never become a key.
    EXPECT_FALSE(x25519(random_array<32>(), Key32{}));
}

TEST(RfcVectors, Aes256GcmSealAndOpen) {
    const auto& v = python_vectors()["rfc"]["aes256gcm_case16"];
    const Key32 key = key_hex(v["key"].get<std::string>());
    Nonce12 nonce{};
    auto n = hex(v["nonce"].get<std::string>());
    std::copy(n.begin(), n.end(), nonce.begin());
    const Bytes plain = hex(v["plaintext"].get<std::string>());
    const Bytes aad = hex(v["aad"].get<std::string>());
    // The vector lists ciphertext and tag apart; our sealed form is the tag appended to the
    // ciphertext.
    const Bytes sealed = hex(v["ciphertext"].get<std::string>() + v["tag"].get<std::string>());
    EXPECT_EQ(aes_gcm_seal(key, nonce, plain, aad), sealed);
    EXPECT_EQ(aes_gcm_open(key, nonce, sealed, aad), plain);
    Bytes forged = sealed;
    // One flipped bit in the ciphertext must yield no plaintext at all, and so must the right
    // bytes with the associated data left out.
    forged[3] ^= 1;
    EXPECT_FALSE(aes_gcm_open(key, nonce, forged, aad));
    EXPECT_FALSE(aes_gcm_open(key, nonce, sealed, {}));
}

//! FIPS 180-2's examples: each text and its digest.
std::vector<std::pair<std::string, Bytes>> fips_sha256_cases() {
    return {
        {"", hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")},
        {"abc", hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         hex("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1")},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
         "rstu",
         hex("cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1")},
        {std::string(1000000, 'a'), hex("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")},
    };
}

// The reference digest for the tests below. It uses EXPECT because googletest's ASSERT returns
// void and cannot stand in a function with a result.
std::array<std::uint8_t, 32> evp_sha256(std::string_view text) {
    std::array<std::uint8_t, 32> out{};
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), out.data(), nullptr, EVP_sha256(), nullptr), 1);
    return out;
}

// FIPS 180-2's examples, and every length over the first block boundaries (from 56 bytes the
// padding takes another block) against OpenSSL's EVP digest.
TEST(FipsVectors, Sha256) {
    for (const auto& [text, digest] : fips_sha256_cases()) {
        const auto ours = sha256(as_bytes(text));
        EXPECT_EQ(Bytes(ours.begin(), ours.end()), digest) << text.size();
    }
    std::string text;
    // The text grows only after its check, so at step n it is n bytes long: the empty text comes
    // first and 200 bytes last.
    for (std::size_t n = 0; n <= 200; ++n, text += static_cast<char>('A' + n % 26))
        EXPECT_EQ(sha256(as_bytes(text)), evp_sha256(text)) << n;
}

// Two at a time, as the processor's SHA instructions run them here: each example beside every
// other (a million bytes beside three runs the longer one's last blocks alone), and every pair
// of lengths up to three blocks, in both orders, against OpenSSL.
TEST(FipsVectors, Sha256TwoAtATime) {
    // The inner loop covers the whole list too, so each example is also hashed beside itself and
    // each pair is met in both orders.
    const auto cases = fips_sha256_cases();
    for (const auto& [first, first_digest] : cases) {
        for (const auto& [second, second_digest] : cases) {
            const auto both = sha256_pair(as_bytes(first), as_bytes(second));
            EXPECT_EQ(Bytes(both[0].begin(), both[0].end()), first_digest) << first.size() << " beside " << second.size();
            EXPECT_EQ(Bytes(both[1].begin(), both[1].end()), second_digest) << second.size() << " beside " << first.size();
        }
    }
    std::string text;
    // 37 is odd, so the 192 values differ from one another modulo 256 (11, 48, 85 and so on). Two
    // slices that start at different places therefore differ at every position.
    for (std::size_t n = 0; n < 192; ++n) text += static_cast<char>(n * 37 + 11);
    // 192 bytes are three blocks of 64, and both loops include 0 and 192: 193 times 193 pairs.
    for (std::size_t n = 0; n <= text.size(); ++n) {
        for (std::size_t m = 0; m <= text.size(); ++m) {
            // The second text starts elsewhere, so equal lengths still differ in content.
            const std::string_view first = std::string_view(text).substr(0, n);
            // Taken from the end: with n and m both 64, bytes 0 to 63 are hashed beside bytes 128
            // to 191. Swapped results would then show.
            const std::string_view second = std::string_view(text).substr(text.size() - m);
            const auto both = sha256_pair(as_bytes(first), as_bytes(second));
            // ASSERT ends the test at the first wrong pair, where EXPECT could print tens of
            // thousands of failures.
            ASSERT_EQ(both[0], evp_sha256(first)) << n << " beside " << m;
            ASSERT_EQ(both[1], evp_sha256(second)) << m << " beside " << n;
        }
    }
    // Stands after the loops on purpose: the digests are checked on every machine, and the skip
    // only reports that the SHA instructions were not what ran.
    if (!sha256_pair_uses_sha_instructions()) GTEST_SKIP() << "no SHA instructions here: two hashes by OpenSSL were checked";
}

// The labels are fixed for good: a change here makes every stored history unreadable.
TEST(PinnedVectors, LabelsNeverChange) {
    const auto& l = python_vectors()["labels"];
    EXPECT_EQ(l["ratchet_root"], labels::ratchet_root);
    EXPECT_EQ(l["ratchet_chain0"], labels::ratchet_chain0);
    EXPECT_EQ(l["ratchet_chain1"], labels::ratchet_chain1);
    EXPECT_EQ(l["ratchet_step"], labels::ratchet_step);
    EXPECT_EQ(l["direct_associated_data"], labels::direct_associated_data);
    EXPECT_EQ(l["group_wrap"], labels::group_wrap);
    EXPECT_EQ(l["group_message"], labels::group_message);
    EXPECT_EQ(l["group_associated_data"], labels::group_associated_data);
    // Eight labels are compared above. One added to the Python file without a comparison here
    // fails on this count.
    EXPECT_EQ(l.size(), 8u);
}

TEST(PythonVectors, RatchetDerivationMatches) {
    const auto& v = python_vectors();
    testing::DataDir dir;
    // The session starts in a new data folder and is compared before any message, because each
    // message moves a chain key on and the values would no longer be the starting ones.
    auto bob = open_ratchet_session(dir.path, "u-bob", "u-alice", key_b64(v["bob"]["secret"]),
                                    v["alice"]["public"].get<std::string>());
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->my_chain_id, 1);
    // Bob has chain id 1, so he sends on chain 1 and receives on chain 0; exchanging the two would
    // still give valid keys, but not ones the peer uses.
    EXPECT_EQ(bob->recv_ck, key_b64(v["ratchet"]["chain0"]));
    EXPECT_EQ(bob->send_ck, key_b64(v["ratchet"]["chain1"]));
    // One step turns a chain key into two values, the next chain key and the key for a single
    // message; both are checked against Python's.
    const ChainStep step = chain_step(key_b64(v["ratchet"]["chain0"]));
    EXPECT_EQ(step.next_chain, key_b64(v["ratchet"]["step0_next_chain"]));
    EXPECT_EQ(step.message_key, key_b64(v["ratchet"]["step0_message_key"]));
    EXPECT_EQ(direct_associated_data("dm-1", "u-bob", "u-alice"), v["ratchet"]["associated_data"]);
}

TEST(PythonVectors, PythonsVkr3MessagesDecryptHere) {
    const auto& v = python_vectors();
    testing::DataDir dir;
    auto bob = open_ratchet_session(dir.path, "u-bob", "u-alice", key_b64(v["bob"]["secret"]),
                                    v["alice"]["public"].get<std::string>());
    ASSERT_TRUE(bob);
    // Must be byte for byte what the messages were sealed with, or none of them opens.
    const std::string ad = v["ratchet"]["associated_data"];
    // Last first: the earlier ones then come from the stepped-over keys.
    const auto& messages = v["ratchet"]["alice_to_bob"];
    // With messages 0, 1 and 2 this opens 2, then 1, then 0. The first decryption has to keep the
    // keys it passes over, as the chain cannot be stepped back.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        EXPECT_EQ(bob->decrypt((*it)["wire"].get<std::string>(), ad), (*it)["plaintext"].get<std::string>());
}

TEST(PythonVectors, PythonsGroupMessagesAndPackageOpenHere) {
    const auto& g = python_vectors()["group"];
    const Key32 key = key_b64(g["key"]);
    // The key for an epoch is checked by itself, so a fault in its derivation shows apart from one
    // in the message format.
    EXPECT_EQ(group_message_key(key, 1), key_b64(g["message_key_epoch1"]));
    // No epoch is passed in, so decryption has to take it from the wire text. The conversation id
    // is not taken from there; the caller supplies it.
    for (const auto& m : g["messages"])
        EXPECT_EQ(decrypt_group_message(key, g["conversation_id"].get<std::string>(), m["wire"].get<std::string>()),
                  m["plaintext"].get<std::string>());
    // Bob's secret and the package's ephemeral public key open the sealed key, which must be the
    // group key used for the messages above.
    EXPECT_EQ(open_group_key_package(key_b64(python_vectors()["bob"]["secret"]),
                                     g["package_for_bob"]["ephPublicKey"].get<std::string>(),
                                     g["package_for_bob"]["sealedKey"].get<std::string>()),
              key);
}

TEST(PythonVectors, PythonsAttachmentDecryptsHere) {
    const auto& a = python_vectors()["attachment"];
    // The ciphertext is decoded first because decrypt_attachment takes it as raw bytes, while key
    // and nonce are passed on as base64 text.
    auto cipher = base64_decode(a["ciphertext"].get<std::string>());
    EXPECT_EQ(decrypt_attachment(a["key"].get<std::string>(), a["nonce"].get<std::string>(), *cipher),
              base64_decode(a["file"].get<std::string>()));
}

}  // namespace
}  // namespace quorvane::crypto
