#include "tessaloy/session.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "tessaloy/deadline.hpp"
#include "tessaloy/framing.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/mailbox.hpp"

namespace tessaloy {

namespace {

constexpr std::uint8_t code_ping = 0x30;
constexpr std::uint8_t code_rekey = 0x32;
constexpr std::size_t inbox_capacity = 4;
constexpr std::size_t outbox_capacity = 64;

bool breaks_stream(const TransportError& e) {
  return e.kind == ErrorKind::Io || e.kind == ErrorKind::Timeout || e.kind == ErrorKind::Framing;
}

std::optional<TimePoint> limit_from_now(const std::optional<Duration>& limit) {
  return limit ? deadline_after(*limit) : std::nullopt;
}

}  // namespace

std::string_view link_mode_text(LinkMode mode) { return mode == LinkMode::Direct ? "direct" : "relay"; }

struct WriteJob {
  explicit WriteJob(asio::any_io_executor ex) : done(std::move(ex), 1) {}
  Bytes message;
  bool rekey_after = false;
  Mailbox<Status> done;
};
using JobPtr = std::shared_ptr<WriteJob>;

struct SessionCore {
  SessionCore(StreamPtr s, noise::TransportState n, std::optional<Duration> timeout)
      : stream(std::move(s)),
        noise(std::move(n)),
        io_timeout(timeout),
        inbox(stream->get_executor(), inbox_capacity),
        outbox(stream->get_executor(), outbox_capacity) {}

  StreamPtr stream;
  std::mutex noise_lock;
  noise::TransportState noise;
  std::optional<Duration> io_timeout;
  Mailbox<Result<Bytes>> inbox;
  Mailbox<JobPtr> outbox;
  std::mutex fatal_lock;
  std::optional<TransportError> fatal;  // why reading stopped for good
  Reassembler reassembler;      // the reader's alone
  std::uint32_t next_msg_id = 1;  // the writer's alone

  void rekey() {
    {
      std::lock_guard lock(noise_lock);
      noise.send.rekey();
      noise.recv.rekey();
    }
    log_event(LogLevel::Debug, "tessaloy::session", "noise transport rekeyed");
  }

  void shutdown() {
    inbox.close();
    outbox.close();
    stream->close();
  }

  Task<Status> write_job(const WriteJob& job) {
    std::uint32_t id = next_msg_id++;
    auto fragments = fragment_message(id, job.message, SESSION_FRAME_LIMIT);
    if (!fragments) co_return fail(fragments.error());
    for (const Bytes& f : *fragments) {
      Result<Bytes> sealed;
      {
        std::lock_guard lock(noise_lock);
        sealed = noise.send.encrypt_with_ad({}, f);
      }
      if (!sealed) co_return fail(TransportError::crypto("encrypt: " + sealed.error().detail));
      auto written = co_await run_until(limit_from_now(io_timeout),
                                        write_wire_frame(*stream, *sealed, NOISE_MAX_MESSAGE));
      if (!written) co_return fail(TransportError::timeout("send timed out"));
      if (!*written) co_return fail(written->error());
    }
    co_return Status{};
  }
};

namespace {

Task<void> run_writer(std::shared_ptr<SessionCore> core) {
  std::optional<TransportError> broken;
  for (;;) {
    auto next = co_await core->outbox.pop();
    if (!next.item) break;
    JobPtr job = std::move(*next.item);
    Status result;
    if (broken) {
      result = fail(*broken);
    } else {
      result = co_await core->write_job(*job);
    }
    if (!result && breaks_stream(result.error())) broken = result.error();
    if (result && job->rekey_after) core->rekey();
    co_await job->done.push(std::move(result));
  }
}

Task<void> run_reader(std::shared_ptr<SessionCore> core) {
  for (;;) {
    auto frame = co_await read_wire_frame(*core->stream, NOISE_MAX_MESSAGE);
    if (!frame) {
      // The stream's position is lost: every later receive reports this.
      {
        std::lock_guard lock(core->fatal_lock);
        core->fatal = frame.error();
      }
      core->inbox.close();
      co_return;
    }
    Result<Bytes> plain;
    {
      std::lock_guard lock(core->noise_lock);
      plain = core->noise.recv.decrypt_with_ad({}, *frame);
    }
    Result<Bytes> item;
    if (!plain) {
      item = fail(TransportError::crypto("decrypt: " + plain.error().detail));
    } else {
      auto whole = reassemble_fragment(core->reassembler, *plain);
      if (whole && !*whole) continue;
      if (!whole) {
        item = fail(whole.error());
      } else {
        item = std::move(**whole);
      }
    }
    if (item && !item->empty() && (*item)[0] == code_ping) {
      // Answered from here, in order with everything else the writer sends; nobody waits for it.
      auto job = std::make_shared<WriteJob>(core->stream->get_executor());
      job->message = std::move(*item);
      job->message[0] = 0x31;
      bool queued = co_await core->outbox.push(job);
      if (!queued) co_return;
      continue;
    }
    if (item && !item->empty() && (*item)[0] == code_rekey) {
      core->rekey();
      continue;
    }
    bool delivered = co_await core->inbox.push(std::move(item));
    if (!delivered) co_return;
  }
}

}  // namespace

Session::Session(StreamPtr stream, LinkMode mode, noise::TransportState noise, SessionInfo info,
                 std::optional<Duration> io_timeout, std::uint64_t max_message_size)
    : core_(std::make_shared<SessionCore>(stream, std::move(noise), io_timeout)),
      mode_(mode),
      info_(std::move(info)),
      max_plaintext_(std::min<std::uint64_t>(max_message_size, MAX_LOGICAL_MESSAGE)) {
  auto ex = stream->get_executor();
  asio::co_spawn(ex, run_reader(core_), asio::detached);
  asio::co_spawn(ex, run_writer(core_), asio::detached);
}

Session::~Session() {
  if (core_) core_->shutdown();
}

Session& Session::operator=(Session&& other) noexcept {
  if (this == &other) return *this;
  if (core_) core_->shutdown();
  core_ = std::move(other.core_);
  mode_ = other.mode_;
  info_ = std::move(other.info_);
  max_plaintext_ = other.max_plaintext_;
  next_stream_id_ = other.next_stream_id_;
  return *this;
}

Task<Status> Session::send(AppMessage message) {
  auto bytes = encode(message);
  if (!bytes) co_return fail(bytes.error());
  bool rekey = std::holds_alternative<msg::Rekey>(message);
  if (bytes->size() > max_plaintext_)
    co_return fail(TransportError::framing("plaintext " + std::to_string(bytes->size()) + " exceeds max " +
                                           std::to_string(max_plaintext_)));
  auto job = std::make_shared<WriteJob>(core_->stream->get_executor());
  job->message = std::move(*bytes);
  job->rekey_after = rekey;
  bool queued = co_await core_->outbox.push(job);
  if (!queued) co_return fail(TransportError::session("session closed"));
  // The writer finishes the message even if this wait is abandoned.
  auto done = co_await job->done.pop();
  if (!done.item) co_return fail(TransportError::session("session closed"));
  co_return std::move(*done.item);
}

Task<Status> Session::write_message(Bytes message) {
  if (message.size() > max_plaintext_)
    co_return fail(TransportError::framing("plaintext " + std::to_string(message.size()) + " exceeds max " +
                                           std::to_string(max_plaintext_)));
  auto job = std::make_shared<WriteJob>(core_->stream->get_executor());
  job->message = std::move(message);
  bool queued = co_await core_->outbox.push(job);
  if (!queued) co_return fail(TransportError::session("session closed"));
  auto done = co_await job->done.pop();
  if (!done.item) co_return fail(TransportError::session("session closed"));
  co_return std::move(*done.item);
}

Task<Result<Bytes>> Session::read_message() {
  auto next = co_await core_->inbox.pop(limit_from_now(core_->io_timeout));
  if (next.state == Mailbox<Result<Bytes>>::Wait::Timeout) co_return fail(TransportError::timeout("recv timed out"));
  if (next.item) co_return std::move(*next.item);
  std::lock_guard lock(core_->fatal_lock);
  co_return fail(core_->fatal ? *core_->fatal : TransportError::session("session closed"));
}

Task<Status> Session::wait_ready() {
  auto state = co_await core_->inbox.wait_ready(limit_from_now(core_->io_timeout));
  if (state == Mailbox<Result<Bytes>>::Wait::Timeout) co_return fail(TransportError::timeout("recv timed out"));
  co_return Status{};
}

Task<Result<AppMessage>> Session::recv() {
  auto bytes = co_await read_message();
  if (!bytes) co_return fail(bytes.error());
  co_return decode(*bytes);
}

void Session::rekey() { core_->rekey(); }

std::uint32_t Session::next_stream_id() {
  std::uint32_t id = next_stream_id_;
  if (next_stream_id_ != UINT32_MAX) ++next_stream_id_;
  return id;
}

}  // namespace tessaloy
