// Our Noise against the published vectors of an independent implementation (Debian's
// golang-github-flynn-noise-dev), with the ephemeral keys the vectors inject.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tessaloy/noise/noise.hpp"

namespace tessaloy::noise {
namespace {

// When this file can't be opened, load_vectors returns an empty list, and the pattern test stops
// at its first assertion instead of passing with nothing run.
constexpr const char* vectors_path = "/usr/share/gocode/src/github.com/flynn/noise/vectors.txt";

using Vector = std::map<std::string, std::string>;

// Each run of non-blank lines becomes one Vector, and a blank line closes it. Lines split at their
// first '=', so "a=b=c" gives key "a" and value "b=c". A line with no '=' is dropped, and a
// repeated key keeps its last value.
std::vector<Vector> load_vectors() {
  std::ifstream in(vectors_path);
  std::vector<Vector> out;
  Vector cur;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from map has unspecified contents, so the clear is what guarantees the next vector
      // starts empty.
      cur.clear();
      continue;
    }
    auto eq = line.find('=');
    if (eq != std::string::npos) cur[line.substr(0, eq)] = line.substr(eq + 1);
  }
  // The last vector may end at end of file with no blank line after it.
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// An absent field gives nullopt, which create receives as "no such key"; this is how one call in
// run_vector serves patterns with and without static or pre-shared keys.
std::optional<Key32> key_of(const Vector& v, const char* name) {
  auto it = v.find(name);
  if (it == v.end()) return std::nullopt;
  auto b = from_hex(it->second);
  Key32 k{};
  std::copy(b->begin(), b->end(), k.begin());
  return k;
}

// Unlike key_of, a missing field throws std::out_of_range here, so optional fields need a contains
// check first.
Bytes hex_of(const Vector& v, const std::string& name) { return *from_hex(v.at(name)); }

// Runs one vector: both sides built from it, every message written by its sender must equal the
// published ciphertext and be read back by the other side.
void run_vector(const Vector& v) {
  const std::string& name = v.at("handshake");
  Bytes prologue = v.contains("prologue") ? hex_of(v, "prologue") : Bytes{};
  auto init = HandshakeState::create({name, true, key_of(v, "init_static"), key_of(v, "preshared_key"), prologue,
                                      key_of(v, "gen_init_ephemeral")});
  auto resp = HandshakeState::create({name, false, key_of(v, "resp_static"), key_of(v, "preshared_key"), prologue,
                                      key_of(v, "gen_resp_ephemeral")});
  ASSERT_TRUE(init && resp) << name;
  std::optional<TransportState> ti, tr;
  int handshake_messages = 0;
  // Messages are numbered from 0 without gaps; the first missing payload ends the vector.
  for (int i = 0; v.contains("msg_" + std::to_string(i) + "_payload"); ++i) {
    std::string n = "msg_" + std::to_string(i);
    Bytes payload = hex_of(v, n + "_payload"), expect = hex_of(v, n + "_ciphertext");
    // Handshake messages alternate from the initiator; transport messages alternate again,
    // starting with the initiator.
    bool from_initiator = ti ? (i - handshake_messages) % 2 == 0 : i % 2 == 0;
    if (!ti) {
      // This count fixes who sends first after the handshake. XX takes three messages, so message
      // 3 gives (3 - 3) % 2 == 0, the initiator, where plain i % 2 would pick the responder.
      ++handshake_messages;
      auto& writer = from_initiator ? *init : *resp;
      auto& reader = from_initiator ? *resp : *init;
      ASSERT_TRUE(writer.is_my_turn()) << name << " " << n;
      auto c = writer.write_message(payload);
      ASSERT_TRUE(c) << c.error().to_string();
      EXPECT_EQ(to_hex(*c), to_hex(expect)) << name << " " << n;
      auto p = reader.read_message(*c);
      ASSERT_TRUE(p) << p.error().to_string();
      EXPECT_EQ(*p, payload);
      // Both sides must finish on the same message, the writer by writing it and the reader by
      // reading it. The hashes and remote statics are compared before into_transport is called on
      // the states.
      if (init->is_finished()) {
        ASSERT_TRUE(resp->is_finished());
        EXPECT_EQ(init->handshake_hash(), resp->handshake_hash());
        // Only the XX patterns transmit static keys; in NN there is none to compare. The vector
        // holds private keys, so the expected public halves are derived from them.
        if (name.find("XX") != std::string::npos) {
          EXPECT_EQ(*init->remote_static(), keypair_from_private(*key_of(v, "resp_static"))->public_key);
          EXPECT_EQ(*resp->remote_static(), keypair_from_private(*key_of(v, "init_static"))->public_key);
        }
        // Setting ti sends every later message down the transport branch.
        ti = *init->into_transport();
        tr = *resp->into_transport();
      }
      continue;
    }
    // One side's send pairs with the other's recv. Their nonces advance together, so messages must
    // be handled in order.
    auto& send = from_initiator ? ti->send : tr->send;
    auto& recv = from_initiator ? tr->recv : ti->recv;
    auto c = send.encrypt_with_ad({}, payload);
    ASSERT_TRUE(c);
    EXPECT_EQ(to_hex(*c), to_hex(expect)) << name << " " << n;
    auto p = recv.decrypt_with_ad({}, *c);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, payload);
  }
  // A vector that runs out of messages before the handshake completes would otherwise pass
  // unnoticed.
  EXPECT_TRUE(ti.has_value()) << name;
}

TEST(NoiseVectors, EveryVectorOfOurPatterns) {
  auto vectors = load_vectors();
  ASSERT_FALSE(vectors.empty()) << "missing " << vectors_path;
  std::map<std::string, int> ran;
  for (const auto& v : vectors) {
    const std::string& name = v.at("handshake");
    if (name != "Noise_NNpsk0_25519_ChaChaPoly_BLAKE2s" && name != "Noise_XXpsk3_25519_ChaChaPoly_BLAKE2s" &&
        name != "Noise_NN_25519_ChaChaPoly_BLAKE2s" && name != "Noise_XX_25519_ChaChaPoly_BLAKE2s")
      continue;
    SCOPED_TRACE(name);
    // A failed ASSERT inside run_vector returns only from that function, so the loop still goes on
    // to the remaining vectors.
    run_vector(v);
    ++ran[name];
  }
  // The size check must precede the lookups below, because operator[] inserts absent names and
  // would raise the count to hide a pattern that never ran.
  EXPECT_EQ(ran.size(), 4u);
  EXPECT_GE(ran["Noise_NNpsk0_25519_ChaChaPoly_BLAKE2s"], 4);
  EXPECT_GE(ran["Noise_XXpsk3_25519_ChaChaPoly_BLAKE2s"], 4);
}

TEST(NoisePrimitives, LowOrderPeerKeyIsAnError) {
  // Any private key will do: X25519 clamping makes the scalar a multiple of 8, so a small-order
  // point always yields the all-zero shared secret.
  auto kp = generate_keypair();
  ASSERT_TRUE(kp);
  // Points of small order on Curve25519: zero, one, and the order-8 points.
  const char* low_order[] = {
      "0000000000000000000000000000000000000000000000000000000000000000",
      "0100000000000000000000000000000000000000000000000000000000000000",
      "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800",
      "5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157",
      "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
  };
  for (const char* hex : low_order) {
    Key32 peer{};
    auto b = *from_hex(hex);
    std::copy(b.begin(), b.end(), peer.begin());
    auto r = dh(kp->private_key, peer);
    EXPECT_FALSE(r) << hex;
    if (!r) {
      EXPECT_EQ(r.error().kind, ErrorKind::Crypto);
    }
  }
}

TEST(NoiseHandshake, LowOrderEphemeralFromPeerFailsTheRead) {
  Key32 psk{};
  auto init = HandshakeState::create({"Noise_NNpsk0_25519_ChaChaPoly_BLAKE2s", true, {}, psk, {}, {}});
  auto resp = HandshakeState::create({"Noise_NNpsk0_25519_ChaChaPoly_BLAKE2s", false, {}, psk, {}, {}});
  auto m1 = init->write_message({});
  ASSERT_TRUE(resp->read_message(*m1));
  auto m2 = resp->write_message({});
  ASSERT_TRUE(m2);
  // The ephemeral public key travels unencrypted as the first 32 bytes of the message.
  std::fill_n(m2->begin(), 32, 0);  // the responder's ephemeral replaced by zero
  auto r = init->read_message(*m2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Crypto);
}

// A cipher state keeps one keyed context: a failed open leaves it usable for the genuine message
// under the same nonce, and a handshake's state that seals and opens in turn switches cleanly.
TEST(NoiseTransport, KeptContextSurvivesFailuresAndTurns) {
  Key32 k{};
  k.fill(5);
  CipherState p, q;
  p.initialize_key(k);
  q.initialize_key(k);
  const Bytes texts[] = {Bytes(100, 'a'), Bytes(), Bytes(70'000, 'c'), Bytes(1, 'd')};
  // p seals on even turns and q on odd ones, so each state both seals and opens under its single
  // nonce counter.
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    CipherState& from = i % 2 == 0 ? p : q;
    CipherState& to = i % 2 == 0 ? q : p;
    auto sealed = from.encrypt_with_ad(as_bytes("ad"), texts[i]);
    ASSERT_TRUE(sealed);
    Bytes damaged = *sealed;
    // The damaged byte may fall in the text or the tag: 100 bytes seal to 116, so byte 58 is
    // ciphertext, while empty text seals to a 16-byte tag alone, so byte 8 is tag.
    damaged[damaged.size() / 2] ^= 1;
    EXPECT_FALSE(to.decrypt_with_ad(as_bytes("ad"), damaged)) << i;
    EXPECT_FALSE(to.decrypt_with_ad(as_bytes("other"), *sealed)) << i;
    auto opened = to.decrypt_with_ad(as_bytes("ad"), *sealed);
    ASSERT_TRUE(opened) << i;
    EXPECT_EQ(*opened, texts[i]);
    // Only the successful open advances the nonce. On turn 0, q fails twice at nonce 0, then opens
    // and moves to 1, ready to seal turn 1.
    EXPECT_EQ(to.nonce(), i + 1);
  }
  // The same bytes as a fresh context gives for each message.
  auto fresh = aead_encrypt(k, 4, {}, texts[0]);
  // Four turns have brought p to nonce 4, the value given to aead_encrypt.
  EXPECT_EQ(*p.encrypt_with_ad({}, texts[0]), *fresh);
}

TEST(NoiseTransport, RekeyChangesKeysAlikeOnBothSides) {
  CipherState a, b;
  Key32 k{};
  k.fill(3);
  a.initialize_key(k);
  b.initialize_key(k);
  a.rekey();
  auto c = a.encrypt_with_ad({}, as_bytes("after"));
  // The attempt with the old key runs on a temporary copy, leaving b itself untouched for the
  // rekey below.
  EXPECT_FALSE(CipherState(b).decrypt_with_ad({}, *c));
  b.rekey();
  EXPECT_EQ(*b.decrypt_with_ad({}, *c), Bytes(as_bytes("after").begin(), as_bytes("after").end()));
}

}  // namespace
}  // namespace tessaloy::noise
