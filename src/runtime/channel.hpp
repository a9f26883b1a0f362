#pragma once
// Unbounded many-producer, single-consumer channel: the app channel and the command channels.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/wait_list.hpp"

namespace quorvane::runtime {

namespace detail {
template <class T>
struct ChannelState {
    std::mutex m;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
    WaitList waiters;
};
}  // namespace detail

template <class T>
class Receiver;

//! Sending end. Copies count as further senders; the channel closes for the receiver when the
//! last sender is gone and the queue is drained.
template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) { add(); }
    Sender(const Sender& o) : s_(o.s_) { add(); }
    Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
    Sender& operator=(Sender o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Sender() { release(); }

    //! Never blocks. Returns false, dropping the value, when the receiver is gone.
    bool send(T value) const {
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        if (!s_->receiver_alive) return false;
        s_->queue.push_back(std::move(value));
        woken = s_->waiters.take_all();
        return true;
    }

    bool is_closed() const {
        std::lock_guard lock(s_->m);
        return !s_->receiver_alive;
    }

private:
    void add() {
        if (!s_) return;
        std::lock_guard lock(s_->m);
        ++s_->senders;
    }
    void release() {
        if (!s_) return;
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        if (--s_->senders == 0) woken = s_->waiters.take_all();
    }

    std::shared_ptr<detail::ChannelState<T>> s_;
};

//! Receiving end; exactly one exists per channel.
template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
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
            co_await detail::WaitList::wait_until(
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
        co_await detail::WaitList::wait_until(s, s->m, s->waiters,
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
