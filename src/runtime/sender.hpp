#pragma once
// The sending end of the unbounded channel (runtime/channel.hpp). Sending never waits, so this
// half needs no asio: the state names its senders without the runtime's headers.
#include <cstddef>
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

//! The receiving end of a channel that no task holds yet: the state opens a channel and keeps
//! this half until a task takes it up as a `Receiver` (runtime/channel.hpp). Dropped untaken,
//! it closes the channel, so sends fail instead of piling up.
template <class T>
class PendingReceiver {
public:
    explicit PendingReceiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
    PendingReceiver(PendingReceiver&& o) noexcept : s_(std::move(o.s_)) {}
    PendingReceiver& operator=(PendingReceiver&& o) noexcept {
        close();
        s_ = std::move(o.s_);
        return *this;
    }
    PendingReceiver(const PendingReceiver&) = delete;
    ~PendingReceiver() { close(); }

    //! The channel, handed over to the taker; this half is empty afterwards.
    std::shared_ptr<detail::ChannelState<T>> release() { return std::move(s_); }

private:
    void close() {
        if (!s_) return;
        std::lock_guard lock(s_->m);
        s_->receiver_alive = false;
        s_->queue.clear();
    }

    std::shared_ptr<detail::ChannelState<T>> s_;
};

//! Where a `PendingReceiver` waits for the task that takes it: the state keeps the slot and hands
//! it to the task, which empties it when it starts.
template <class T>
struct ReceiverSlot {
    std::mutex mutex;
    std::optional<PendingReceiver<T>> receiver;
};

//! A new channel whose receiving end waits to be taken up.
template <class T>
std::pair<Sender<T>, PendingReceiver<T>> open_channel() {
    auto s = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(s), PendingReceiver<T>(s)};
}

}  // namespace quorvane::runtime
