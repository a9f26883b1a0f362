/*
 * Runs Noise handshakes over 25519, ChaChaPoly and BLAKE2s and yields the two transport ciphers.
 * HandshakeState::create looks up the pattern, then the peers alternate write_message and
 * read_message, each walking the token list of the current step_, until into_transport splits the
 * chaining key. All tokens feed the shared ck_, h_ and cs_, so both peers must process the same
 * bytes in the same order or the next decryption fails. CipherState counts nonces itself, so its
 * messages must be opened in the order they were sealed.
 */
#include "tessaloy/noise/noise.hpp"

#include <algorithm>
#include <map>

namespace tessaloy::noise {

namespace {

// Kept out of ordinary messages, which stop with an error on reaching it, because rekey encrypts
// with this nonce.
constexpr std::uint64_t max_nonce = ~std::uint64_t{0};
constexpr std::string_view suffix = "_25519_ChaChaPoly_BLAKE2s";

using T = Token;
// Each inner list is one message, and the initiator sends the first. Tokens take effect from left
// to right, so their order is part of the protocol.
const std::map<std::string, std::vector<std::vector<Token>>, std::less<>> patterns = {
    {"NN", {{T::E}, {T::E, T::EE}}},
    {"NNpsk0", {{T::Psk, T::E}, {T::E, T::EE}}},
    {"XX", {{T::E}, {T::E, T::EE, T::S, T::ES}, {T::S, T::SE}}},
    {"XXpsk3", {{T::E}, {T::E, T::EE, T::S, T::ES}, {T::S, T::SE, T::Psk}}},
};

// HKDF of the Noise framework with HMAC-BLAKE2s; n outputs of 32 bytes.
std::array<Key32, 3> hkdf(const Key32& ck, ByteView ikm) {
  // Each output is keyed by temp and covers the one before it. Callers that need two take the
  // first two, which do not depend on the third.
  Key32 temp = hmac_blake2s(ck, {ikm});
  std::array<Key32, 3> out{};
  const std::uint8_t one = 1, two = 2, three = 3;
  out[0] = hmac_blake2s(temp, {ByteView(&one, 1)});
  out[1] = hmac_blake2s(temp, {out[0], ByteView(&two, 1)});
  out[2] = hmac_blake2s(temp, {out[1], ByteView(&three, 1)});
  return out;
}

}  // namespace

Result<Bytes> CipherState::encrypt_with_ad(ByteView ad, ByteView plaintext) {
  // Before a key is agreed the text passes through unchanged, without a tag, so early handshake
  // payloads travel in the clear.
  if (!key_) return Bytes(plaintext.begin(), plaintext.end());
  Bytes out(plaintext.size() + TAG_LEN);
  auto sealed = encrypt_into(ad, {plaintext}, out.data());
  if (!sealed) return fail(sealed.error());
  return out;
}

Result<Bytes> CipherState::decrypt_with_ad(ByteView ad, ByteView ciphertext) {
  if (!key_) return Bytes(ciphertext.begin(), ciphertext.end());
  // Input shorter than a tag would make the unsigned subtraction wrap to a huge size.
  Bytes out(ciphertext.size() >= TAG_LEN ? ciphertext.size() - TAG_LEN : 0);
  auto opened = decrypt_into(ad, ciphertext, out.data());
  if (!opened) return fail(opened.error());
  return out;
}

Status CipherState::encrypt_into(ByteView ad, std::initializer_list<ByteView> parts, std::uint8_t* out) {
  if (!key_) return fail(TransportError::crypto("no key"));
  if (nonce_ == max_nonce) return fail(TransportError::crypto("nonce exhausted"));
  auto sealed = aead_.seal(*key_, nonce_, ad, parts, out);
  if (sealed) ++nonce_;
  return sealed;
}

Status CipherState::decrypt_into(ByteView ad, ByteView ciphertext, std::uint8_t* out) {
  if (!key_) return fail(TransportError::crypto("no key"));
  if (nonce_ == max_nonce) return fail(TransportError::crypto("nonce exhausted"));
  auto opened = aead_.open(*key_, nonce_, ad, ciphertext, out);
  // The nonce moves on only after success, so a rejected message does not put the receiver out of
  // step with the sender.
  if (opened) ++nonce_;
  return opened;
}

// Opens one message in pieces: decrypt_start, then decrypt_part for the ciphertext, then
// decrypt_finish with the tag. The nonce advances only in the last step, and until that succeeds
// the plaintext already written out is unauthenticated and must not be acted on.
Status CipherState::decrypt_start(ByteView ad) {
  if (!key_) return fail(TransportError::crypto("no key"));
  if (nonce_ == max_nonce) return fail(TransportError::crypto("nonce exhausted"));
  return aead_.open_start(*key_, nonce_, ad);
}

Status CipherState::decrypt_part(ByteView ciphertext, std::uint8_t* out) { return aead_.open_part(ciphertext, out); }

Status CipherState::decrypt_finish(ByteView tag) {
  auto opened = aead_.open_finish(tag);
  if (opened) ++nonce_;
  return opened;
}

// The new key is the first 32 bytes of 32 zeros encrypted under the old one; the tag after them is
// dropped. nonce_ is not reset, so both peers must rekey at the same point in the stream.
void CipherState::rekey() {
  if (!key_) return;
  Key32 zeros{};
  auto out = aead_encrypt(*key_, max_nonce, {}, zeros);
  if (out) std::copy_n(out->begin(), 32, key_->begin());
  aead_.forget_key();
}

Result<HandshakeState> HandshakeState::create(const HandshakeOptions& o) {
  std::string_view name = o.protocol_name;
  if (!name.starts_with("Noise_") || !name.ends_with(suffix))
    return fail(TransportError::crypto("unsupported protocol " + o.protocol_name));
  // Cuts out the part between prefix and suffix, for example XXpsk3.
  auto it = patterns.find(name.substr(6, name.size() - 6 - suffix.size()));
  if (it == patterns.end()) return fail(TransportError::crypto("unsupported pattern in " + o.protocol_name));
  HandshakeState hs;
  hs.initiator_ = o.initiator;
  hs.messages_ = it->second;
  hs.psk_mode_ = it->first.find("psk") != std::string::npos;
  if (hs.psk_mode_ && !o.psk) return fail(TransportError::crypto("pattern needs a pre-shared key"));
  bool needs_static = it->first.starts_with("XX");
  if (needs_static && !o.static_private) return fail(TransportError::crypto("pattern needs a local static key"));
  if (needs_static) {
    auto s = keypair_from_private(*o.static_private);
    if (!s) return fail(s.error());
    hs.s_ = *s;
  }
  hs.psk_ = o.psk;
  hs.fixed_e_ = o.ephemeral_private;
  // A short name is used as it is, padded with zeros; a longer one is hashed. The full name with
  // NN has 6 + 2 + 25 = 33 bytes, so it is hashed.
  if (name.size() <= 32) {
    std::copy(name.begin(), name.end(), hs.h_.begin());
  } else {
    hs.h_ = blake2s({as_bytes(name)});
  }
  hs.ck_ = hs.h_;
  hs.mix_hash(o.prologue);
  return hs;
}

Status HandshakeState::mix_key(ByteView ikm) {
  auto out = hkdf(ck_, ikm);
  ck_ = out[0];
  cs_.initialize_key(out[1]);
  return {};
}

void HandshakeState::mix_hash(ByteView data) { h_ = blake2s({h_, data}); }

void HandshakeState::mix_key_and_hash(ByteView ikm) {
  auto out = hkdf(ck_, ikm);
  ck_ = out[0];
  mix_hash(out[1]);
  cs_.initialize_key(out[2]);
}

Result<Bytes> HandshakeState::encrypt_and_hash(ByteView plaintext) {
  auto out = cs_.encrypt_with_ad(h_, plaintext);
  // The ciphertext is hashed, not the plaintext, because the reader mixes in the bytes it received
  // and both must reach the same h_.
  if (out) mix_hash(*out);
  return out;
}

Result<Bytes> HandshakeState::decrypt_and_hash(ByteView ciphertext) {
  auto out = cs_.decrypt_with_ad(h_, ciphertext);
  if (out) mix_hash(ciphertext);
  return out;
}

Status HandshakeState::mix_dh(Token token) {
  // Which local and remote key each token combines, from this side's point of view.
  bool local_static = token == T::SE ? initiator_ : token == T::ES ? !initiator_ : token == T::SS;
  bool remote_static = token == T::ES ? initiator_ : token == T::SE ? !initiator_ : token == T::SS;
  // For ES the initiator combines e_ with rs_ and the responder s_ with re_, which gives both the
  // same secret.
  const std::optional<KeyPair>& mine = local_static ? s_ : e_;
  const std::optional<Key32>& theirs = remote_static ? rs_ : re_;
  if (!mine || !theirs) return fail(TransportError::crypto("missing key for dh"));
  auto secret = dh(mine->private_key, *theirs);
  if (!secret) return fail(secret.error());
  return mix_key(*secret);
}

Result<Bytes> HandshakeState::write_message(ByteView payload) {
  if (!is_my_turn()) return fail(TransportError::crypto("not this side's turn to write"));
  Bytes out;
  for (Token t : messages_[step_]) {
    if (t == T::E) {
      auto e = fixed_e_ ? keypair_from_private(*fixed_e_) : generate_keypair();
      if (!e) return fail(e.error());
      e_ = *e;
      out.insert(out.end(), e_->public_key.begin(), e_->public_key.end());
      mix_hash(e_->public_key);
      // With a pre-shared key the ephemeral also enters the chaining key, so the keys differ
      // between handshakes even where the psk comes first.
      if (psk_mode_) mix_key(e_->public_key);
    } else if (t == T::S) {
      auto c = encrypt_and_hash(s_->public_key);
      if (!c) return fail(c.error());
      out.insert(out.end(), c->begin(), c->end());
    } else if (t == T::Psk) {
      mix_key_and_hash(*psk_);
    } else if (auto s = mix_dh(t); !s) {
      return fail(s.error());
    }
  }
  auto body = encrypt_and_hash(payload);
  if (!body) return fail(body.error());
  out.insert(out.end(), body->begin(), body->end());
  // Reached only on success. What was mixed in before an error is not rolled back, so a failed
  // handshake has to start again from create.
  ++step_;
  return out;
}

Result<Bytes> HandshakeState::read_message(ByteView message) {
  if (is_finished() || is_my_turn()) return fail(TransportError::crypto("not this side's turn to read"));
  Cursor in{message};
  for (Token t : messages_[step_]) {
    if (t == T::E) {
      auto e = in.take_bytes(32);
      if (!e) return fail(TransportError::crypto("message too short"));
      re_.emplace();
      std::copy(e->begin(), e->end(), re_->begin());
      mix_hash(*re_);
      if (psk_mode_) mix_key(*re_);
    } else if (t == T::S) {
      // Once a key exists the static key arrives encrypted with its tag, 32 + 16 = 48 bytes;
      // before that it is 32 plain bytes.
      auto c = in.take_bytes(cs_.has_key() ? 32 + TAG_LEN : 32);
      if (!c) return fail(TransportError::crypto("message too short"));
      auto s = decrypt_and_hash(*c);
      if (!s) return fail(s.error());
      rs_.emplace();
      std::copy(s->begin(), s->end(), rs_->begin());
    } else if (t == T::Psk) {
      mix_key_and_hash(*psk_);
    } else if (auto s = mix_dh(t); !s) {
      return fail(s.error());
    }
  }
  auto payload = decrypt_and_hash(in.rest());
  if (!payload) return fail(payload.error());
  ++step_;
  return payload;
}

Result<TransportState> HandshakeState::into_transport() {
  if (!is_finished()) return fail(TransportError::crypto("handshake not finished"));
  auto keys = hkdf(ck_, {});
  TransportState ts;
  // The first key serves initiator to responder, the second the other way, so one side's send key
  // is the other's recv key.
  ts.send.initialize_key(initiator_ ? keys[0] : keys[1]);
  ts.recv.initialize_key(initiator_ ? keys[1] : keys[0]);
  return ts;
}

}  // namespace tessaloy::noise
