#pragma once
// Unbounded many-producer, single-consumer channel: the app channel and the command channels.
// The sending end is in runtime/sender.hpp.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/sender.hpp"
#include "runtime/wait_until.hpp"

namespace quorvane::runtime {

//! Receiving end; exactly one exists per channel.
template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
    //! Takes up a receiving end the state kept (runtime/sender.hpp).
    explicit Receiver(PendingReceiver<T> pending) : s_(pending.release()) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    Receiver(const Receiver&) = delete;
    ~Receiver() {
        if (!s_) return;
        std::lock_guard lock(s_->m);
        s_->receiver_alive = false;
        s_->queue.clear();
    }

    //! The next value in arrival order, or nothing once every sender is gone and the queue is empty.
    Task<std::optional<T>> recv() {
        auto s = s_;
        for (;;) {
            co_await detail::wait_until(
                s, s->m, s->waiters, [&] { return !s->queue.empty() || s->senders == 0; });
            std::lock_guard lock(s->m);
            if (!s->queue.empty()) {
                T v = std::move(s->queue.front());
                s->queue.pop_front();
                co_return v;
            }
            if (s->senders == 0) co_return std::nullopt;
        }
    }

    //! Waits until a value is queued or every sender is gone, taking nothing. Safe to lose a
    //! race in a select: unlike recv, an abandoned wait never swallows a value.
    Task<void> wait_ready() {
        auto s = s_;
        co_await detail::wait_until(s, s->m, s->waiters,
                                    [&] { return !s->queue.empty() || s->senders == 0; });
    }

    std::optional<T> try_recv() {
        std::lock_guard lock(s_->m);
        if (s_->queue.empty()) return std::nullopt;
        T v = std::move(s_->queue.front());
        s_->queue.pop_front();
        return v;
    }

private:
    std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto s = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace quorvane::runtime
