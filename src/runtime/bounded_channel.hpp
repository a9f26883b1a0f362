#pragma once
// Bounded many-producer, single-consumer channel: a sender waits while the channel holds
// `capacity` undelivered values, so a slow consumer slows its producer instead of letting a queue
// grow without end.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/wait_until.hpp"

namespace quorvane::runtime {

namespace detail {
template <class T>
struct BoundedState {
    explicit BoundedState(std::size_t c) : capacity(c == 0 ? 1 : c) {}
    std::mutex m;
    std::deque<T> queue;
    std::size_t capacity;
    std::size_t senders = 0;
    bool receiver_alive = true;
    WaitList receivers;  // the receiver, parked until a value or the end
    WaitList senders_waiting;  // senders parked until there is room
};
}  // namespace detail

template <class T>
class BoundedSender {
public:
    explicit BoundedSender(std::shared_ptr<detail::BoundedState<T>> s) : s_(std::move(s)) { add(); }
    BoundedSender(const BoundedSender& o) : s_(o.s_) { add(); }
    BoundedSender(BoundedSender&& o) noexcept : s_(std::move(o.s_)) {}
    BoundedSender& operator=(BoundedSender o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~BoundedSender() { release(); }

    //! Waits for room, then queues the value. False, dropping the value, when the receiver is gone.
    Task<bool> send(T value) const {
        auto s = s_;
        co_await detail::wait_until(
            s, s->m, s->senders_waiting, [&] { return !s->receiver_alive || s->queue.size() < s->capacity; });
        detail::WaitList::Woken woken;
        std::lock_guard lock(s->m);
        if (!s->receiver_alive) co_return false;
        s->queue.push_back(std::move(value));
        woken = s->receivers.take_all();
        co_return true;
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
        if (--s_->senders == 0) woken = s_->receivers.take_all();
    }

    std::shared_ptr<detail::BoundedState<T>> s_;
};

template <class T>
class BoundedReceiver {
public:
    explicit BoundedReceiver(std::shared_ptr<detail::BoundedState<T>> s) : s_(std::move(s)) {}
    BoundedReceiver(BoundedReceiver&&) noexcept = default;
    BoundedReceiver& operator=(BoundedReceiver&&) noexcept = default;
    BoundedReceiver(const BoundedReceiver&) = delete;
    //! Gone receiver: queued values are dropped and waiting senders learn it at once.
    ~BoundedReceiver() {
        if (!s_) return;
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        s_->receiver_alive = false;
        s_->queue.clear();
        woken = s_->senders_waiting.take_all();
    }

    //! The next value in arrival order, or nothing once every sender is gone and the queue is empty.
    Task<std::optional<T>> recv() {
        auto s = s_;
        for (;;) {
            co_await detail::wait_until(s, s->m, s->receivers,
                                        [&] { return !s->queue.empty() || s->senders == 0; });
            detail::WaitList::Woken woken;
            std::lock_guard lock(s->m);
            if (!s->queue.empty()) {
                T v = std::move(s->queue.front());
                s->queue.pop_front();
                woken = s->senders_waiting.take_all();
                co_return v;
            }
            if (s->senders == 0) co_return std::nullopt;
        }
    }

    //! Waits until a value is queued or every sender is gone, taking nothing. Safe to lose a
    //! race in a select: an abandoned wait never swallows a value.
    Task<void> wait_ready() {
        auto s = s_;
        co_await detail::wait_until(s, s->m, s->receivers, [&] { return !s->queue.empty() || s->senders == 0; });
    }

    //! The next value if one is queued.
    std::optional<T> try_recv() {
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        if (s_->queue.empty()) return std::nullopt;
        T v = std::move(s_->queue.front());
        s_->queue.pop_front();
        woken = s_->senders_waiting.take_all();
        return v;
    }

    //! Every sender is gone and nothing is left to take.
    bool finished() const {
        std::lock_guard lock(s_->m);
        return s_->queue.empty() && s_->senders == 0;
    }

private:
    std::shared_ptr<detail::BoundedState<T>> s_;
};

template <class T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> make_bounded_channel(std::size_t capacity) {
    auto s = std::make_shared<detail::BoundedState<T>>(capacity);
    return {BoundedSender<T>(s), BoundedReceiver<T>(s)};
}

}  // namespace quorvane::runtime
