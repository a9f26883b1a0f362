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

// One message for the writer. Its bytes are its own, or the caller's while the caller's call
// lasts: a caller that leaves earlier (its wait cancelled) leaves the writer a copy of them.
struct WriteJob {
  explicit WriteJob(asio::any_io_executor ex) : done(std::move(ex), 1) {}
  void own(Bytes bytes) {
    owned = std::move(bytes);
    message = owned;
  }
  // The caller's bytes end here; the writer goes on from a copy if it still needs them.
  void keep_copy() {
    std::lock_guard hold(lock);
    if (released || message.data() == owned.data()) return;
    owned.assign(message.begin(), message.end());
    message = owned;
  }
  std::mutex lock;  // held by the writer while it reads `message`
  ByteView message;
  Bytes owned;
  bool released = false;  // the writer reads `message` no more
  bool rekey_after = false;
  Mailbox<Status> done;
};
using JobPtr = std::shared_ptr<WriteJob>;

namespace {

struct LeaveCopy {
  explicit LeaveCopy(WriteJob* j) : job(j) {}
  LeaveCopy(const LeaveCopy&) = delete;
  LeaveCopy& operator=(const LeaveCopy&) = delete;
  ~LeaveCopy() { job->keep_copy(); }
  WriteJob* job;
};

}  // namespace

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

  // Frames are sealed straight from the message into `batch`, length first, and leave in writes
  // of about `write_batch` bytes: no copy of a fragment, no buffer per frame, few system calls.
  Task<Status> write_job(WriteJob& job) {
    std::size_t size = 0;
    {
      std::lock_guard hold(job.lock);
      size = job.message.size();
    }
    auto plan = plan_fragments(size, SESSION_FRAME_LIMIT);
    if (!plan) co_return fail(plan.error());
    std::uint32_t id = next_msg_id++;
    const auto total = static_cast<std::uint32_t>(size);
    batch_size = 0;
    for (std::uint32_t i = 0; i < plan->count; ++i) {
      const std::size_t start = std::size_t{i} * plan->chunk;
      const std::size_t piece_size = std::min(plan->chunk, size - start);
      const auto header = fragment_header_bytes({static_cast<std::uint8_t>(i + 1 == plan->count), id, i, plan->count, total});
      const std::size_t body = FRAGMENT_HEADER + piece_size + noise::TAG_LEN;  // below NOISE_MAX_MESSAGE
      std::uint8_t* frame = batch.data() + batch_size;
      for (int b = 0; b < 4; ++b) frame[b] = static_cast<std::uint8_t>(body >> (8 * (3 - b)));
      Status sealed;
      {
        std::lock_guard hold(job.lock);
        const ByteView piece = job.message.subspan(start, piece_size);
        std::lock_guard lock(noise_lock);
        sealed = noise.send.encrypt_into({}, {header, piece}, frame + 4);
        if (i + 1 == plan->count) job.released = true;
      }
      if (!sealed) {
        // The frames sealed before it still go out, as they would one by one.
        Status flushed = co_await flush();
        if (!flushed) co_return flushed;
        co_return fail(TransportError::crypto("encrypt: " + sealed.error().detail));
      }
      batch_size += 4 + body;
      if (batch_size + 4 + SESSION_FRAME_LIMIT + noise::TAG_LEN > batch.size()) {
        Status flushed = co_await flush();
        if (!flushed) co_return flushed;
      }
    }
    Status flushed = co_await flush();
    co_return flushed;
  }

  Task<Status> flush() {
    if (batch_size == 0) co_return Status{};
    const ByteView bytes(batch.data(), batch_size);
    batch_size = 0;
    // One limit per write of a batch: a peer that takes no bytes for that long stops the sender.
    auto deadline = limit_from_now(io_timeout);
    auto write = write_all_bytes(*stream, bytes);
    auto written = co_await run_until(deadline, std::move(write));
    if (!written) co_return fail(TransportError::timeout("send timed out"));
    co_return std::move(*written);
  }

  static constexpr std::size_t write_batch = 262'144;
  Bytes batch = Bytes(write_batch);  // the writer's alone
  std::size_t batch_size = 0;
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
    {
      std::lock_guard hold(job->lock);
      job->released = true;
    }
    if (!result && breaks_stream(result.error())) broken = result.error();
    if (result && job->rekey_after) core->rekey();
    co_await job->done.push(std::move(result));
  }
}

// Opens one frame and hands it to the reassembler. A fragment that is next in order is opened
// straight into its place in the message being joined: its header first, then the rest; it counts
// only once the frame's tag checks. Anything else is opened whole into `plain`.
Result<std::optional<Bytes>> open_frame(SessionCore& core, ByteView frame, Bytes& plain) {
  auto failed = [](const TransportError& e) { return fail(TransportError::crypto("decrypt: " + e.detail)); };
  if (frame.size() < noise::TAG_LEN + FRAGMENT_HEADER) {
    plain.resize(frame.size() >= noise::TAG_LEN ? frame.size() - noise::TAG_LEN : 0);
    Status opened;
    {
      std::lock_guard lock(core.noise_lock);
      opened = core.noise.recv.decrypt_into({}, frame, plain.data());
    }
    if (!opened) return failed(opened.error());
    return reassemble_fragment(core.reassembler, plain);
  }
  const std::size_t body = frame.size() - noise::TAG_LEN;
  std::array<std::uint8_t, FRAGMENT_HEADER> header{};
  Placing placing;
  Status opened;
  {
    std::lock_guard lock(core.noise_lock);
    noise::CipherState& cipher = core.noise.recv;
    opened = cipher.decrypt_start({});
    if (opened) opened = cipher.decrypt_part(frame.first(FRAGMENT_HEADER), header.data());
    if (opened) {
      placing = place_fragment(core.reassembler, header, body - FRAGMENT_HEADER);
      if (!placing.at) plain.resize(body);
      std::uint8_t* rest = placing.at ? placing.at : plain.data() + FRAGMENT_HEADER;
      opened = cipher.decrypt_part(frame.subspan(FRAGMENT_HEADER, body - FRAGMENT_HEADER), rest);
    }
    if (opened) opened = cipher.decrypt_finish(frame.subspan(body));
  }
  if (!opened) {
    if (placing.at) unplace_fragment(core.reassembler, placing);
    return failed(opened.error());
  }
  if (placing.at) return placed_fragment(core.reassembler, placing);
  std::copy(header.begin(), header.end(), plain.begin());
  return reassemble_fragment(core.reassembler, plain);
}

Task<void> run_reader(std::shared_ptr<SessionCore> core) {
  FrameReader frames;
  Bytes plain;  // a frame's plaintext when it is not opened in place
  for (;;) {
    auto frame = co_await frames.next(*core->stream, NOISE_MAX_MESSAGE);
    if (!frame) {
      // The stream's position is lost: every later receive reports this.
      {
        std::lock_guard lock(core->fatal_lock);
        core->fatal = frame.error();
      }
      core->inbox.close();
      co_return;
    }
    auto whole = open_frame(*core, *frame, plain);
    if (whole && !*whole) continue;
    Result<Bytes> item;
    if (!whole) {
      item = fail(whole.error());
    } else {
      item = std::move(**whole);
    }
    if (item && !item->empty() && (*item)[0] == code_ping) {
      // Answered from here, in order with everything else the writer sends; nobody waits for it.
      auto job = std::make_shared<WriteJob>(core->stream->get_executor());
      (*item)[0] = 0x31;
      job->own(std::move(*item));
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
  job->own(std::move(*bytes));
  job->rekey_after = rekey;
  bool queued = co_await core_->outbox.push(job);
  if (!queued) co_return fail(TransportError::session("session closed"));
  // The writer finishes the message even if this wait is abandoned.
  auto done = co_await job->done.pop();
  if (!done.item) co_return fail(TransportError::session("session closed"));
  co_return std::move(*done.item);
}

Task<Status> Session::write_message(ByteView message) {
  if (message.size() > max_plaintext_)
    co_return fail(TransportError::framing("plaintext " + std::to_string(message.size()) + " exceeds max " +
                                           std::to_string(max_plaintext_)));
  auto job = std::make_shared<WriteJob>(core_->stream->get_executor());
  job->message = message;  // read in place while this call lasts
  bool queued = co_await core_->outbox.push(job);
  if (!queued) co_return fail(TransportError::session("session closed"));
  // However this call ends, the writer is left what it still needs.
  const LeaveCopy leaving(job.get());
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
