#pragma once
// Our Noise protocol framework: the handshake patterns this library speaks (NN and XX with their
// psk modifiers) over 25519, ChaChaPoly and BLAKE2s, and the transport state that follows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaloy/noise/primitives.hpp"

namespace tessaloy::noise {

class CipherState {
 public:
  void initialize_key(std::optional<Key32> key) {
    key_ = key;
    nonce_ = 0;
    aead_.forget_key();
  }
  bool has_key() const { return key_.has_value(); }
  Result<Bytes> encrypt_with_ad(ByteView ad, ByteView plaintext);
  Result<Bytes> decrypt_with_ad(ByteView ad, ByteView ciphertext);
  // The same with a key, into the caller's buffer: the concatenation of `parts` sealed into
  // `out` (their length plus TAG_LEN), or `ciphertext` opened into `out` (its length less TAG_LEN).
  Status encrypt_into(ByteView ad, std::initializer_list<ByteView> parts, std::uint8_t* out);
  Status decrypt_into(ByteView ad, ByteView ciphertext, std::uint8_t* out);
  // decrypt_into in steps, for a reader that learns from a message's first bytes where the rest
  // goes: start, the parts of the ciphertext less its tag in order, then finish with the tag.
  // The nonce advances only when the tag checks; nothing a part wrote may be used before that.
  Status decrypt_start(ByteView ad);
  Status decrypt_part(ByteView ciphertext, std::uint8_t* out);
  Status decrypt_finish(ByteView tag);
  // REKEY: the key becomes the first 32 bytes of encrypting zeros under the maximal nonce.
  void rekey();
  std::uint64_t nonce() const { return nonce_; }

 private:
  std::optional<Key32> key_;
  std::uint64_t nonce_ = 0;
  Aead aead_;  // keyed with key_ on its first use
};

struct TransportState {
  CipherState send;
  CipherState recv;
};

enum class Token { E, S, EE, ES, SE, SS, Psk };

struct HandshakeOptions {
  std::string protocol_name;
  bool initiator = false;
  std::optional<Key32> static_private;
  std::optional<Key32> psk;
  Bytes prologue;
  // Tests inject the ephemeral key; in use it is drawn fresh.
  std::optional<Key32> ephemeral_private;
};

class HandshakeState {
 public:
  static Result<HandshakeState> create(const HandshakeOptions& options);

  bool is_my_turn() const { return !is_finished() && (step_ % 2 == 0) == initiator_; }
  bool is_finished() const { return step_ >= messages_.size(); }
  Result<Bytes> write_message(ByteView payload);
  Result<Bytes> read_message(ByteView message);
  const Key32& handshake_hash() const { return h_; }
  std::optional<Key32> remote_static() const { return rs_; }
  Result<TransportState> into_transport();

 private:
  Status mix_key(ByteView ikm);
  void mix_hash(ByteView data);
  void mix_key_and_hash(ByteView ikm);
  Result<Bytes> encrypt_and_hash(ByteView plaintext);
  Result<Bytes> decrypt_and_hash(ByteView ciphertext);
  Status mix_dh(Token token);

  bool initiator_ = false;
  bool psk_mode_ = false;
  std::vector<std::vector<Token>> messages_;
  std::size_t step_ = 0;
  CipherState cs_;
  Key32 ck_{}, h_{};
  std::optional<KeyPair> s_, e_;
  std::optional<Key32> rs_, re_, psk_, fixed_e_;
};

}  // namespace tessaloy::noise
