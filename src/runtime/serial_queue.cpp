/*
 * Callers append under the shared mutex while one lazily started thread pops from the front and
 * runs each piece with the mutex released, so work may itself submit more.
 */
#include "runtime/serial_queue.hpp"

namespace quorvane::runtime {

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closing = true;
    }
    state_->wake.notify_one();
    if (!thread_.joinable()) return;
    // A piece of work can destroy the queue on this very thread, and a thread cannot join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    thread_.join();
}

void SerialQueue::submit(std::move_only_function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(work));
        if (!thread_.joinable()) thread_ = std::thread([state = state_] { run(state); });
    }
    state_->wake.notify_one();
}

void SerialQueue::run(const std::shared_ptr<State>& state) {
    for (;;) {
        std::move_only_function<void()> work;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->closing || !state->queue.empty(); });
            // The wait ended with nothing queued, so closing is set; work still queued at the
            // close runs first.
            if (state->queue.empty()) return;
            work = std::move(state->queue.front());
            state->queue.pop_front();
        }
        try {
            work();
        } catch (...) {
            // The piece's own result channel closes with it; the queue goes on.
        }
    }
}

}  // namespace quorvane::runtime
