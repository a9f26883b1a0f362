#pragma once
// A queue of blocking work run one piece at a time, in the order it was handed in, on a thread of
// its own: the client's disk and keyring work, so that a slow disk or a keyring waiting for its
// unlock prompt holds up neither the loop nor a worker, and two writes of one file never cross.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane::runtime {

class SerialQueue {
public:
    SerialQueue() = default;
    //! Runs what is still queued, then ends the thread (a last owner on the queue's own thread
    //! lets it finish on its own).
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    //! Queues `work` behind everything handed in before; the thread starts with the first piece.
    //! A piece that throws ends alone.
    void submit(std::move_only_function<void()> work);

private:
    //! Shared with the thread, which may outlive the queue when its last owner was a piece of work.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::move_only_function<void()>> queue;
        bool closing = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace quorvane::runtime
