#pragma once
// A long message's frames sealed ahead on a thread of their own while the writer sends those
// sealed before, so that sealing overlaps the kernel's send. Frames go into a ring of slots, frame
// i into slot i mod the ring's size. A whole frame fills its slot exactly, so frames in
// neighbouring slots are neighbouring bytes and leave in one write.
//
// The writer waits for the thread by blocking, and only for a frame that is on its way: the
// thread never touches the writer's executor, so nothing of it is left to hand back when that
// executor is gone.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {

class SealAhead {
 public:
  // Seals frame `index` of the message into `slot`, giving the frame's length.
  using SealFrame = std::function<Result<std::size_t>(std::uint32_t index, std::uint8_t* slot)>;
  struct Run {
    ByteView bytes;  // frames sealed from the one asked for on, neighbours in the ring
    std::uint32_t frames = 0;
    Status stopped;  // with no frame: why sealing stopped there
  };

  SealAhead(std::size_t slot_size, std::uint32_t slots, std::string thread_name);
  SealAhead(const SealAhead&) = delete;
  SealAhead& operator=(const SealAhead&) = delete;
  // Stops sealing and ends the thread.
  ~SealAhead();

  std::uint8_t* slot(std::uint32_t index) { return ring_.data() + (index % slots_) * slot_size_; }
  std::uint32_t slots() const { return slots_; }

  // A message of `count` frames: the thread (started at the first call) wakes now and seals from
  // frame `from` on once the writer has sealed the ones before into their slots (`go`), so its
  // wake-up passes while the writer seals.
  void start(SealFrame seal, std::uint32_t from, std::uint32_t count);
  void go(const std::vector<std::size_t>& lengths);
  // Waits until frame `next` is sealed, or sealing has stopped before it; gives the frames sealed
  // from `next` on that lie together in the ring, at most `limit`.
  Run take(std::uint32_t next, std::uint32_t limit);
  // The writer is done with the frames before `next`: their slots are free again.
  void release(std::uint32_t next);
  // Stops sealing and waits until the thread has let go of the message and its slots.
  void finish();

 private:
  void loop();
  void seal_message(std::unique_lock<std::mutex>& hold);
  // Waits until `ready()`: asleep on `cv`, flagged in `asleep` for whoever makes it ready; with
  // `look_again`, first by looking again for a while, for a wait the other side, on a core of its
  // own, usually ends within a frame's sealing, sooner than a sleep and a wake-up would.
  template <class Ready>
  void await(std::unique_lock<std::mutex>& hold, std::condition_variable& cv, bool& asleep, bool look_again,
             Ready ready);
  // Wakes the other side if it sleeps (called after changing what it waits for).
  void wake(std::condition_variable& cv, const bool& asleep);

  std::size_t slot_size_;
  std::uint32_t slots_;
  std::string name_;
  Bytes ring_;
  std::vector<std::size_t> lengths_;  // of the frame in each slot

  std::mutex lock_;
  std::condition_variable to_thread_, to_writer_;
  bool thread_asleep_ = false, writer_asleep_ = false;  // under lock_
  // Set by `start` under lock_, read by the thread.
  SealFrame seal_;
  std::uint32_t from_ = 0, count_ = 0;
  Status outcome_;  // a failure: why sealing stopped at `sealed_`
  bool ending_ = false;
  std::atomic<bool> running_{false};  // a message is the thread's
  std::atomic<bool> begun_{false};    // the writer's own frames are sealed
  std::atomic<bool> stop_{false};     // the writer wants no more frames
  std::atomic<std::uint32_t> sealed_{0};    // frames before this one are sealed
  std::atomic<std::uint32_t> released_{0};  // the writer is done with frames before this one
  std::thread thread_;
};

}  // namespace tessaloy
