#pragma once
// A watched value: any thread reads a copy or replaces it; receivers wait for the next change.
// Every replacement is a change, even with an equal value (a re-sent token must wake watchers).
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "runtime/wait_until.hpp"

namespace quorvane::runtime {

namespace detail {
template <class T>
struct WatchState {
    explicit WatchState(T v) : value(std::move(v)) {}
    mutable std::shared_mutex m;
    T value;
    std::uint64_t version = 0;
    bool closed = false;
    WaitList waiters;
};
}  // namespace detail

template <class T>
class WatchReceiver;

template <class T>
class Watch {
public:
    explicit Watch(T initial = T{}) : s_(std::make_shared<detail::WatchState<T>>(std::move(initial))) {}

    T get() const {
        std::shared_lock lock(s_->m);
        return s_->value;
    }

    std::uint64_t version() const {
        std::shared_lock lock(s_->m);
        return s_->version;
    }

    void set(T v) const {
        detail::WaitList::Woken woken;
        std::unique_lock lock(s_->m);
        std::swap(s_->value, v);
        ++s_->version;
        woken = s_->waiters.take_all();
        lock.unlock();
        // `v` now holds the old value and is released outside the lock.
    }

    //! Ends every wait; receivers see false once they have taken the last change.
    void close() const {
        detail::WaitList::Woken woken;
        std::unique_lock lock(s_->m);
        s_->closed = true;
        woken = s_->waiters.take_all();
    }

    //! A receiver that counts the current value as already seen.
    WatchReceiver<T> subscribe() const { return WatchReceiver<T>(s_); }

private:
    std::shared_ptr<detail::WatchState<T>> s_;
};

template <class T>
class WatchReceiver {
public:
    explicit WatchReceiver(std::shared_ptr<detail::WatchState<T>> s) : s_(std::move(s)) {
        std::shared_lock lock(s_->m);
        seen_ = s_->version;
    }

    //! The current value; marks it as seen.
    T get_and_mark_seen() {
        std::shared_lock lock(s_->m);
        seen_ = s_->version;
        return s_->value;
    }

    bool has_changed() const {
        std::shared_lock lock(s_->m);
        return s_->version != seen_;
    }

    bool is_closed() const {
        std::shared_lock lock(s_->m);
        return s_->closed;
    }

    //! Waits for a change not yet seen, or the close, marking nothing: a select may abandon it
    //! without losing the change.
    Task<void> wait_changed() {
        auto s = s_;
        co_await detail::wait_until(s, s->m, s->waiters,
                                    [&] { return s->version != seen_ || s->closed; });
    }

    //! Waits for a change not yet seen and marks it seen: true. False when the value is closed.
    Task<bool> changed() {
        auto s = s_;
        co_await detail::wait_until(s, s->m, s->waiters,
                                    [&] { return s->version != seen_ || s->closed; });
        std::shared_lock lock(s->m);
        if (s->version == seen_) co_return false;
        seen_ = s->version;
        co_return true;
    }

private:
    std::shared_ptr<detail::WatchState<T>> s_;
    std::uint64_t seen_ = 0;
};

}  // namespace quorvane::runtime
