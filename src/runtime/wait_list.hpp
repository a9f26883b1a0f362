#pragma once
// Parked coroutines of one shared object (channel, watched value, broadcast). The owner's mutex
// guards both its data and the list, so a wake-up can never slip between a check and a park.
// This header only holds and wakes the list, without asio, so that a sending end can be named
// by code that never waits (the state's senders); parking is in runtime/wait_until.hpp.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane::runtime::detail {

struct ParkedWait;

class WaitList {
public:
    class Woken;
    //! Takes every parked waiter, under the owner's mutex; they are woken when the returned
    //! value goes, which must be after the mutex is released: a waiter whose runtime has shut
    //! down is destroyed on the spot instead of resumed, and its coroutine may lock the owner.
    [[nodiscard]] Woken take_all();

    //! Under the owner's mutex: adds a parked waiter, or takes one back (false when a wake took
    //! it first).
    void park(std::shared_ptr<ParkedWait> wait) { waits_.push_back(std::move(wait)); }
    bool remove(const ParkedWait& w) {
        auto it = std::find_if(waits_.begin(), waits_.end(), [&](const auto& p) { return p.get() == &w; });
        if (it == waits_.end()) return false;
        waits_.erase(it);
        return true;
    }

private:
    std::vector<std::shared_ptr<ParkedWait>> waits_;
};

//! Wakes the waiters it holds when it goes. Declare it before the owner's lock so that it goes
//! after the lock.
class WaitList::Woken {
public:
    Woken() = default;
    explicit Woken(std::vector<std::shared_ptr<ParkedWait>> waits) : waits_(std::move(waits)) {}
    Woken(Woken&&) = default;
    Woken& operator=(Woken&& o) noexcept {
        wake();
        waits_ = std::move(o.waits_);
        return *this;
    }
    ~Woken() { wake(); }

private:
    void wake() {
        if (!waits_.empty()) wake_all(std::exchange(waits_, {}));
    }
    static void wake_all(std::vector<std::shared_ptr<ParkedWait>> waits);
    std::vector<std::shared_ptr<ParkedWait>> waits_;
};

inline WaitList::Woken WaitList::take_all() { return Woken(std::exchange(waits_, {})); }

}  // namespace quorvane::runtime::detail
