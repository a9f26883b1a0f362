/*
 * Takes a connected stream through the Noise handshake to a Session. handshake_tcp and
 * handshake_relay differ only in the link mode they pass to handshake_stream, which checks the
 * invite's expiry, derives the pre-shared key, picks the protocol and runs run_handshake under a
 * deadline. It then applies the key check for its role. The Session is built after all of this has
 * passed, and a failure on the way closes the stream.
 */
#include "tessaloy/handshake.hpp"

#include "tessaloy/deadline.hpp"
#include "tessaloy/framing.hpp"

namespace tessaloy {

namespace {

// Closes the stream on each way out of handshake_stream, early return or exception, unless
// disarmed first. Without it every error branch would need its own close.
struct CloseOnFailure {
  StreamPtr stream;
  bool armed = true;
  ~CloseOnFailure() {
    if (armed && stream) stream->close();
  }
};

}  // namespace

// Writes or reads according to whose turn the state says it is, until the pattern is finished.
// Outgoing payloads are empty and incoming ones are decrypted but not used. It sets no time limit
// itself; the caller wraps it in one.
Task<Result<HandshakeOutcome>> run_handshake(noise::HandshakeState state, ByteStream& stream) {
  while (!state.is_finished()) {
    if (state.is_my_turn()) {
      auto message = state.write_message({});
      if (!message) co_return fail(TransportError::crypto("hs write: " + message.error().detail));
      auto sent = co_await write_wire_frame(stream, *message, NOISE_MAX_MESSAGE);
      if (!sent) co_return fail(sent.error());
    } else {
      auto frame = co_await read_wire_frame(stream, NOISE_MAX_MESSAGE);
      if (!frame) co_return fail(frame.error());
      auto payload = state.read_message(*frame);
      if (!payload) co_return fail(TransportError::crypto("hs read: " + payload.error().detail));
    }
  }
  HandshakeOutcome out;
  // The hash and the peer's key are read out before into_transport turns the handshake state into
  // the transport.
  out.handshake_hash = state.handshake_hash();
  out.remote_static = state.remote_static();
  auto transport = state.into_transport();
  if (!transport) co_return fail(TransportError::crypto("into_transport: " + transport.error().detail));
  out.transport = std::move(*transport);
  co_return out;
}

Task<Result<Session>> handshake_stream(StreamPtr stream, LinkMode mode, HandshakeSettings settings, Invite invite,
                                       std::optional<Identity> identity, Role role,
                                       std::optional<Key32> expected_peer) {
  CloseOnFailure guard{stream};
  if (auto valid = invite.check_expiry(); !valid) co_return fail(valid.error());
  Key32 psk = derive_psk(invite);
  // An identity is used only if one was given and the settings allow it. Noise mixes the protocol
  // name into the handshake hash, so both peers must arrive at the same choice or the handshake
  // fails.
  bool with_identity = identity && settings.use_identity;
  noise::HandshakeOptions options;
  options.protocol_name = std::string(with_identity ? PROTOCOL_IDENTITY : PROTOCOL_NO_IDENTITY);
  options.initiator = role == Role::Initiator;
  options.psk = psk;
  if (with_identity) options.static_private = identity->private_key;
  auto state = noise::HandshakeState::create(options);
  if (!state) {
    co_return fail(TransportError::crypto((role == Role::Initiator ? "initiator: " : "responder: ") +
                                          state.error().detail));
  }
  // One deadline covers the whole exchange, so a peer cannot stretch it by sending each message
  // slowly. The result has two layers: an empty optional means the time ran out, and inside it is
  // the handshake's own success or error.
  auto exchanged = co_await run_until(deadline_after(settings.handshake_timeout),
                                      run_handshake(std::move(*state), *stream));
  if (!exchanged) co_return fail(TransportError::timeout("noise handshake timed out"));
  if (!*exchanged) co_return fail(exchanged->error());
  HandshakeOutcome& done = **exchanged;

  SessionInfo info;
  info.uses_identity = with_identity;
  if (with_identity) info.local_static = identity->public_key;
  info.remote_static = done.remote_static;
  info.handshake_hash = done.handshake_hash;

  if (role == Role::Initiator && invite.host_pk && info.remote_static && *invite.host_pk != *info.remote_static)
    co_return fail(TransportError::identity("remote static key does not match invite host_pk"));
  // The pre-shared key passes through the backend and the relay, so only the guest's static key
  // proves who joined; a host that knows its peer's key refuses any other.
  if (role == Role::Responder && expected_peer && info.remote_static != expected_peer)
    co_return fail(TransportError::identity("remote static key does not match the expected peer key"));

  // Disarmed only after the key checks, so a peer refused there still has its stream closed.
  guard.armed = false;
  co_return Session(stream, mode, std::move(done.transport), std::move(info), settings.io_timeout,
                    settings.max_message_size);
}

Task<Result<Session>> handshake_tcp(StreamPtr stream, HandshakeSettings settings, Invite invite,
                                    std::optional<Identity> identity, Role role, std::optional<Key32> expected_peer) {
  co_return co_await handshake_stream(std::move(stream), LinkMode::Direct, settings, std::move(invite),
                                      std::move(identity), role, expected_peer);
}

Task<Result<Session>> handshake_relay(StreamPtr stream, HandshakeSettings settings, Invite invite,
                                      std::optional<Identity> identity, Role role,
                                      std::optional<Key32> expected_peer) {
  co_return co_await handshake_stream(std::move(stream), LinkMode::Relay, settings, std::move(invite),
                                      std::move(identity), role, expected_peer);
}

}  // namespace tessaloy
