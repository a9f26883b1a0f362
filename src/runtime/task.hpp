#pragma once
// Spawned tasks and their handles. Each task runs on its own strand of the runtime, so an abort
// is delivered in the task's own context and reaches whatever timer, socket or channel wait the
// task is parked on.
#include <atomic>
#include <exception>
#include <memory>
#include <string>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>

#include "runtime/asio.hpp"

namespace quorvane::runtime {

namespace detail {
struct TaskState {
    explicit TaskState(asio::strand<Executor> s) : strand(std::move(s)) {}
    asio::strand<Executor> strand;
    asio::cancellation_signal signal;
    std::atomic<bool> finished{false};
};
void report_task_failure(std::exception_ptr e);
}  // namespace detail

//! Handle of a spawned task. Dropping it leaves the task running.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState> s) : s_(std::move(s)) {}

    //! Requests cancellation; the task ends at its current or next wait.
    void abort() const;
    bool is_finished() const { return !s_ || s_->finished.load(std::memory_order_acquire); }

private:
    std::shared_ptr<detail::TaskState> s_;
};

//! Starts `task` on a new strand of `ex`. A task that fails with an exception ends alone: the
//! failure is written to standard error and nothing else is affected.
template <class Executor_>
TaskHandle spawn(const Executor_& ex, Task<void> task) {
    auto state = std::make_shared<detail::TaskState>(asio::make_strand(Executor(ex)));
    asio::co_spawn(state->strand, std::move(task),
                   asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr e) {
                       state->finished.store(true, std::memory_order_release);
                       if (e) detail::report_task_failure(e);
                   }));
    return TaskHandle(state);
}

}  // namespace quorvane::runtime
