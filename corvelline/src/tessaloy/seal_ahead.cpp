#include "tessaloy/seal_ahead.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace tessaloy {

namespace {

// About the time one 60 KiB frame takes to seal or to send.
constexpr auto look_again_for = std::chrono::microseconds(30);

}  // namespace

SealAhead::SealAhead(std::size_t slot_size, std::uint32_t slots, std::string thread_name)
    : slot_size_(slot_size), slots_(slots), name_(std::move(thread_name)), ring_(slot_size * slots), lengths_(slots) {}

SealAhead::~SealAhead() {
  {
    std::lock_guard hold(lock_);
    ending_ = true;
    stop_ = true;
  }
  to_thread_.notify_all();
  if (thread_.joinable()) thread_.join();
}

template <class Ready>
void SealAhead::await(std::unique_lock<std::mutex>& hold, std::condition_variable& cv, bool& asleep, bool look_again,
                      Ready ready) {
  if (ready()) return;
  if (!look_again) {
    asleep = true;
    cv.wait(hold, ready);
    asleep = false;
    return;
  }
  hold.unlock();
  const auto until = std::chrono::steady_clock::now() + look_again_for;
  bool now_ready = false;
  while (!now_ready && std::chrono::steady_clock::now() < until) now_ready = ready();
  hold.lock();
  if (now_ready) return;
  asleep = true;
  cv.wait(hold, ready);
  asleep = false;
}

void SealAhead::wake(std::condition_variable& cv, const bool& asleep) {
  // Taken after the change, so a side between its last look and its sleep cannot miss it.
  std::lock_guard hold(lock_);
  if (asleep) cv.notify_one();
}

void SealAhead::start(SealFrame seal, std::uint32_t from, std::uint32_t count) {
  {
    std::lock_guard hold(lock_);
    seal_ = std::move(seal);
    from_ = from;
    count_ = count;
    outcome_ = Status{};
    sealed_ = from;
    released_ = 0;
    begun_ = false;
    stop_ = false;
    running_ = from < count;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { loop(); });
    // Named, so a profile or a benchmark tells its time from the writer's (15 bytes at most).
    pthread_setname_np(thread_.native_handle(), name_.substr(0, 15).c_str());
    return;
  }
  wake(to_thread_, thread_asleep_);
}

void SealAhead::go(const std::vector<std::size_t>& lengths) {
  for (std::uint32_t i = 0; i < from_; ++i) lengths_[i % slots_] = lengths[i];
  begun_ = true;
  wake(to_thread_, thread_asleep_);
}

SealAhead::Run SealAhead::take(std::uint32_t next, std::uint32_t limit) {
  std::unique_lock hold(lock_);
  await(hold, to_writer_, writer_asleep_, true, [&] { return sealed_ > next || !running_; });
  Run run;
  const std::uint32_t sealed = sealed_;
  if (sealed <= next) {
    run.stopped = outcome_ ? fail(TransportError::session("sealing stopped")) : outcome_;
    return run;
  }
  run.frames = std::min({sealed - next, limit, slots_ - next % slots_});
  std::size_t size = 0;
  for (std::uint32_t i = next; i < next + run.frames; ++i) size += lengths_[i % slots_];
  run.bytes = ByteView(slot(next), size);
  return run;
}

void SealAhead::release(std::uint32_t next) {
  released_ = next;
  wake(to_thread_, thread_asleep_);
}

void SealAhead::finish() {
  stop_ = true;
  wake(to_thread_, thread_asleep_);
  std::unique_lock hold(lock_);
  to_writer_.wait(hold, [&] { return !running_; });
}

void SealAhead::loop() {
  std::unique_lock hold(lock_);
  for (;;) {
    thread_asleep_ = true;
    to_thread_.wait(hold, [&] { return ending_ || running_; });
    thread_asleep_ = false;
    if (ending_) break;
    seal_message(hold);
    seal_ = nullptr;
    running_ = false;
    to_writer_.notify_all();
  }
  running_ = false;
  to_writer_.notify_all();
}

void SealAhead::seal_message(std::unique_lock<std::mutex>& hold) {
  // The writer's own frames come first: the cipher's nonces go in the frames' order.
  await(hold, to_thread_, thread_asleep_, true, [&] { return begun_ || stop_; });
  for (std::uint32_t index = from_; index < count_ && !stop_; ++index) {
    // A full ring: asleep until half of it is free (a write of several frames away), so the
    // writer seldom has to wake this thread.
    if (index - released_ >= slots_) {
      const std::uint32_t free_at = index - slots_ / 2;
      await(hold, to_thread_, thread_asleep_, false, [&] { return released_ >= free_at || stop_; });
      if (stop_) break;
    }
    hold.unlock();
    auto sealed = seal_(index, slot(index));
    hold.lock();
    if (!sealed) {
      outcome_ = fail(sealed.error());
      return;
    }
    lengths_[index % slots_] = *sealed;
    sealed_ = index + 1;
    if (writer_asleep_) to_writer_.notify_one();
  }
}

}  // namespace tessaloy
