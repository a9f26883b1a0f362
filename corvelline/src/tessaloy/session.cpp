#include "tessaloy/session.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "tessaloy/deadline.hpp"
#include "tessaloy/framing.hpp"
#include "tessaloy/log.hpp"
#include "tessaloy/mailbox.hpp"
#include "tessaloy/seal_ahead.hpp"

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

// A message being sealed: what each of its frames needs.
struct SealingMessage {
  WriteJob* job = nullptr;
  FragmentPlan plan;
  std::uint32_t id = 0;
  std::size_t size = 0;
};

namespace {

constexpr std::size_t frame_slot = 4 + SESSION_FRAME_LIMIT + noise::TAG_LEN;  // the largest frame
// A message of up to this many frames is sealed by the writer and leaves in one write.
constexpr std::uint32_t frames_per_write = 4;
// Longer ones are sealed ahead on a thread of their own into a ring of this many frames (about
// 1 MiB), the writer sealing the first few itself while that thread wakes up.
constexpr std::uint32_t ahead_slots = 16;
constexpr std::uint32_t sealed_by_writer = 1;

// However the writer leaves a message, the sealing thread has let go of it first.
struct FinishAhead {
  explicit FinishAhead(SealAhead& a) : ahead(a) {}
  FinishAhead(const FinishAhead&) = delete;
  FinishAhead& operator=(const FinishAhead&) = delete;
  ~FinishAhead() { ahead.finish(); }
  SealAhead& ahead;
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
  // One lock per direction, so the sealing thread never waits for the reader's opening.
  std::mutex send_lock, recv_lock;
  noise::TransportState noise;
  std::optional<Duration> io_timeout;
  Mailbox<Result<Bytes>> inbox;
  Mailbox<JobPtr> outbox;
  std::mutex fatal_lock;
  std::optional<TransportError> fatal;  // why reading stopped for good
  Reassembler reassembler;      // the reader's alone
  std::uint32_t next_msg_id = 1;  // the writer's alone
  Bytes batch = Bytes(frames_per_write * frame_slot);  // the writer's alone
  std::vector<std::size_t> lengths = std::vector<std::size_t>(sealed_by_writer);

  void rekey() {
    {
      std::scoped_lock lock(send_lock, recv_lock);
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

  // Seals fragment `index` straight from the message into `frame`, its length first: no copy of
  // the fragment, no buffer of its own. On the writer or on the sealing thread, one at a time.
  Result<std::size_t> seal_frame(const SealingMessage& s, std::uint32_t index, std::uint8_t* frame) {
    const std::size_t start = std::size_t{index} * s.plan.chunk;
    const std::size_t piece_size = std::min(s.plan.chunk, s.size - start);
    const bool last = index + 1 == s.plan.count;
    const auto header = fragment_header_bytes({static_cast<std::uint8_t>(last), s.id, index, s.plan.count,
                                               static_cast<std::uint32_t>(s.size)});
    const std::size_t body = FRAGMENT_HEADER + piece_size + noise::TAG_LEN;  // below NOISE_MAX_MESSAGE
    for (int b = 0; b < 4; ++b) frame[b] = static_cast<std::uint8_t>(body >> (8 * (3 - b)));
    Status sealed;
    {
      WriteJob& job = *s.job;
      std::lock_guard hold(job.lock);
      const ByteView piece = job.message.subspan(start, piece_size);
      std::lock_guard lock(send_lock);
      sealed = noise.send.encrypt_into({}, {header, piece}, frame + 4);
      if (last) job.released = true;
    }
    if (!sealed) return fail(TransportError::crypto("encrypt: " + sealed.error().detail));
    return 4 + body;
  }

  Task<Status> write_job(WriteJob& job) {
    SealingMessage s;
    s.job = &job;
    {
      std::lock_guard hold(job.lock);
      s.size = job.message.size();
    }
    auto plan = plan_fragments(s.size, SESSION_FRAME_LIMIT);
    if (!plan) co_return fail(plan.error());
    s.plan = *plan;
    s.id = next_msg_id++;
    if (s.plan.count > frames_per_write) {
      auto writing = write_ahead(s);
      co_return co_await std::move(writing);
    }
    std::size_t size = 0;
    Status sealed;
    for (std::uint32_t i = 0; i < s.plan.count && sealed; ++i) {
      auto frame = seal_frame(s, i, batch.data() + size);
      if (frame) size += *frame;
      else sealed = fail(frame.error());
    }
    // The frames sealed before a failure still go out, as they would one by one.
    const ByteView frames(batch.data(), size);
    Status flushed = co_await flush(frames);
    if (!flushed) co_return flushed;
    co_return sealed;
  }

  // A long message: while the writer sends the frames sealed so far, the sealing thread seals
  // the next ones, and each write takes every sealed frame that lies together in the ring.
  Task<Status> write_ahead(SealingMessage& s) {
    if (!ahead) ahead.emplace(frame_slot, ahead_slots, "tessaloy-seal");
    SealAhead& ring = *ahead;
    ring.start([this, sealing = &s](std::uint32_t index, std::uint8_t* slot) { return seal_frame(*sealing, index, slot); },
               sealed_by_writer, s.plan.count);
    const FinishAhead finishing(ring);
    for (std::uint32_t i = 0; i < sealed_by_writer; ++i) {
      auto frame = seal_frame(s, i, ring.slot(i));
      if (!frame) co_return fail(frame.error());
      lengths[i] = *frame;
    }
    ring.go(lengths);
    for (std::uint32_t sent = 0; sent < s.plan.count;) {
      SealAhead::Run run = ring.take(sent, ring.slots() / 2);
      if (run.frames == 0) co_return run.stopped;
      Status flushed = co_await flush(run.bytes);
      if (!flushed) co_return flushed;
      sent += run.frames;
      ring.release(sent);
    }
    co_return Status{};
  }

  Task<Status> flush(ByteView bytes) {
    if (bytes.empty()) co_return Status{};
    // One limit per write: a peer that takes no bytes for that long stops the sender.
    auto deadline = limit_from_now(io_timeout);
    auto write = write_all_bytes(*stream, bytes);
    auto written = co_await run_until(deadline, std::move(write));
    if (!written) co_return fail(TransportError::timeout("send timed out"));
    co_return std::move(*written);
  }

  // Made at the first long message; declared last, so its thread ends before what it seals from.
  std::optional<SealAhead> ahead;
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
      std::lock_guard lock(core.recv_lock);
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
    std::lock_guard lock(core.recv_lock);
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
