#pragma once
// Bounded broadcast: each receiver gets its own copy of every value published after it
// subscribed. Publishing never waits: when the ring is full the oldest value is overwritten and a
// receiver that had not read it learns how many it lost.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "runtime/wait_until.hpp"

namespace quorvane::runtime {

struct Lagged {
    std::uint64_t missed = 0;
    bool operator==(const Lagged&) const = default;
};
struct Closed {
    bool operator==(const Closed&) const = default;
};
template <class T>
using BroadcastResult = std::variant<T, Lagged, Closed>;

namespace detail {
template <class T>
struct BroadcastState {
    explicit BroadcastState(std::size_t capacity) : ring(capacity) {}
    std::mutex m;
    std::vector<std::optional<T>> ring;
    std::uint64_t tail = 0;  // sequence number of the next value published
    std::size_t receivers = 0;
    std::size_t publishers = 0;
    bool closed = false;
    WaitList waiters;

    std::uint64_t oldest() const { return tail > ring.size() ? tail - ring.size() : 0; }
};
}  // namespace detail

template <class T>
class BroadcastReceiver {
public:
    explicit BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> s) : s_(std::move(s)) {
        std::lock_guard lock(s_->m);
        ++s_->receivers;
        next_ = s_->tail;
    }
    BroadcastReceiver(BroadcastReceiver&& o) noexcept : s_(std::move(o.s_)), next_(o.next_) {}
    BroadcastReceiver(const BroadcastReceiver&) = delete;
    BroadcastReceiver& operator=(const BroadcastReceiver&) = delete;
    BroadcastReceiver& operator=(BroadcastReceiver&& o) noexcept {
        std::swap(s_, o.s_);
        std::swap(next_, o.next_);
        return *this;
    }
    ~BroadcastReceiver() {
        if (!s_) return;
        std::lock_guard lock(s_->m);
        --s_->receivers;
    }

    //! Without waiting: the next result, or nothing when no value is pending.
    std::optional<BroadcastResult<T>> try_recv() {
        std::lock_guard lock(s_->m);
        return take_locked();
    }

    Task<BroadcastResult<T>> recv() {
        auto s = s_;
        for (;;) {
            co_await detail::wait_until(s, s->m, s->waiters,
                                        [&] { return next_ != s->tail || s->closed; });
            std::lock_guard lock(s->m);
            if (auto r = take_locked()) co_return std::move(*r);
        }
    }

private:
    std::optional<BroadcastResult<T>> take_locked() {
        const std::uint64_t oldest = s_->oldest();
        if (next_ < oldest) {
            const std::uint64_t missed = oldest - next_;
            next_ = oldest;
            return BroadcastResult<T>(Lagged{missed});
        }
        if (next_ < s_->tail) {
            const auto& slot = s_->ring[next_ % s_->ring.size()];
            ++next_;
            return BroadcastResult<T>(std::in_place_index<0>, *slot);
        }
        if (s_->closed) return BroadcastResult<T>(Closed{});
        return std::nullopt;
    }

    std::shared_ptr<detail::BroadcastState<T>> s_;
    std::uint64_t next_ = 0;
};

//! Publishing handle; copies share the ring. The ring closes when the last handle goes.
template <class T>
class Broadcast {
public:
    explicit Broadcast(std::size_t capacity = 256)
        : s_(std::make_shared<detail::BroadcastState<T>>(capacity == 0 ? 1 : capacity)) {
        s_->publishers = 1;
    }
    Broadcast(const Broadcast& o) : s_(o.s_) {
        std::lock_guard lock(s_->m);
        ++s_->publishers;
    }
    Broadcast& operator=(const Broadcast&) = delete;
    ~Broadcast() {
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        if (--s_->publishers == 0) {
            s_->closed = true;
            woken = s_->waiters.take_all();
        }
    }

    //! Publishes to the current receivers and returns how many there are; with none the value
    //! is dropped, so a later receiver never sees it.
    std::size_t send(T value) const {
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        if (s_->receivers == 0 || s_->closed) return 0;
        s_->ring[s_->tail % s_->ring.size()] = std::move(value);
        ++s_->tail;
        woken = s_->waiters.take_all();
        return s_->receivers;
    }

    void close() const {
        detail::WaitList::Woken woken;
        std::lock_guard lock(s_->m);
        s_->closed = true;
        woken = s_->waiters.take_all();
    }

    BroadcastReceiver<T> subscribe() const { return BroadcastReceiver<T>(s_); }

    //! How many values have been published to receivers so far.
    std::uint64_t published() const {
        std::lock_guard lock(s_->m);
        return s_->tail;
    }

    std::size_t receiver_count() const {
        std::lock_guard lock(s_->m);
        return s_->receivers;
    }

private:
    std::shared_ptr<detail::BroadcastState<T>> s_;
};

}  // namespace quorvane::runtime
