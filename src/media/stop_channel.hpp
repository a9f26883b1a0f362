#pragma once
// The stop signal of a microphone or speaker thread: the thread waits on the receiving end; a
// value sent, or the last sender dropped, ends the wait.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvane::media {

namespace detail {
struct StopState {
    std::mutex mutex;
    std::condition_variable changed;
    bool sent = false;
    int senders = 0;
    bool stopped() const { return sent || senders == 0; }
};
}  // namespace detail

//! Copies count as further senders.
class StopSender {
public:
    explicit StopSender(std::shared_ptr<detail::StopState> s) : s_(std::move(s)) { adjust(1); }
    StopSender(const StopSender& o) : s_(o.s_) { adjust(1); }
    StopSender(StopSender&& o) noexcept = default;
    StopSender& operator=(StopSender o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~StopSender() { adjust(-1); }

    void send() const {
        if (!s_) return;
        {
            std::lock_guard lock(s_->mutex);
            s_->sent = true;
        }
        s_->changed.notify_all();
    }

private:
    void adjust(int by) {
        if (!s_) return;
        {
            std::lock_guard lock(s_->mutex);
            s_->senders += by;
        }
        s_->changed.notify_all();
    }

    std::shared_ptr<detail::StopState> s_;
};

class StopReceiver {
public:
    explicit StopReceiver(std::shared_ptr<detail::StopState> s) : s_(std::move(s)) {}

    //! Blocks until a value is sent or every sender is gone.
    void wait() const {
        std::unique_lock lock(s_->mutex);
        s_->changed.wait(lock, [&] { return s_->stopped(); });
    }
    //! Whether the stop came within `limit`.
    bool wait_for(std::chrono::milliseconds limit) const {
        std::unique_lock lock(s_->mutex);
        return s_->changed.wait_for(lock, limit, [&] { return s_->stopped(); });
    }

private:
    std::shared_ptr<detail::StopState> s_;
};

inline std::pair<StopSender, StopReceiver> make_stop_channel() {
    auto s = std::make_shared<detail::StopState>();
    return {StopSender(s), StopReceiver(s)};
}

}  // namespace quorvane::media
