#pragma once
// A secured connection: application messages are encoded, fragmented, encrypted one fragment per
// wire frame and written; frames are read, decrypted, reassembled and decoded. One reader
// coroutine per session reads frames into a queue and one writer coroutine encrypts and writes
// queued messages in order (the answers to pings included), so a receive abandoned while it waits
// loses no bytes and the nonces of both directions stay in step. A receive that finishes in the
// same instant as the winner of a select is dropped with its message: a select races `wait_ready`
// instead and receives once it has won.
#include <memory>
#include <optional>

#include "tessaloy/bytes.hpp"
#include "tessaloy/config.hpp"
#include "tessaloy/error.hpp"
#include "tessaloy/noise/noise.hpp"
#include "tessaloy/protocol.hpp"
#include "tessaloy/stream.hpp"

namespace tessaloy {

enum class LinkMode { Direct, Relay };
std::string_view link_mode_text(LinkMode mode);

struct SessionInfo {
  bool uses_identity = false;
  std::optional<Key32> local_static;
  std::optional<Key32> remote_static;
  Key32 handshake_hash{};
};

inline constexpr std::size_t SESSION_FRAME_LIMIT = 61'440;
inline constexpr std::size_t NOISE_MAX_MESSAGE = 65'535;

struct SessionCore;

class Session {
 public:
  Session() = default;
  Session(StreamPtr stream, LinkMode mode, noise::TransportState noise, SessionInfo info,
          std::optional<Duration> io_timeout, std::uint64_t max_message_size);
  Session(Session&&) = default;
  // Assigning over a live session closes it first.
  Session& operator=(Session&& other) noexcept;
  ~Session();

  Task<Status> send(AppMessage message);
  // The bytes are read where they are while the call lasts (a call that ends early, its wait
  // cancelled, leaves the writer a copy), so a message is never copied to be sent.
  Task<Status> write_message(ByteView message);
  Task<Result<AppMessage>> recv();
  // Waits until `recv` would return at once (a message is waiting, or reading has ended), taking
  // nothing, so the wait may lose a race without losing a message. Fails as `recv` would when
  // nothing arrives within io_timeout.
  Task<Status> wait_ready();
  Task<Result<Bytes>> read_message();
  void rekey();
  std::uint32_t next_stream_id();

  const SessionInfo& info() const { return info_; }
  LinkMode mode() const { return mode_; }
  std::uint64_t max_plaintext() const { return max_plaintext_; }

 private:
  std::shared_ptr<SessionCore> core_;
  LinkMode mode_ = LinkMode::Direct;
  SessionInfo info_;
  std::uint64_t max_plaintext_ = MAX_LOGICAL_MESSAGE;
  std::uint32_t next_stream_id_ = 1;
};

}  // namespace tessaloy
