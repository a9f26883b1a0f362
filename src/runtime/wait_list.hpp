#pragma once
// Parked coroutines of one shared object (channel, watched value, broadcast). The owner's mutex
// guards both its data and the list, so a wake-up can never slip between a check and a park.
#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/asio.hpp"
#include "runtime/parked_waits.hpp"

namespace quorvane::runtime::detail {

class WaitList {
public:
    using Handler = asio::any_completion_handler<void(ErrorCode)>;

    class Woken;
    //! Takes every parked waiter, under the owner's mutex; they are woken when the returned
    //! value goes, which must be after the mutex is released: a waiter whose runtime has shut
    //! down is destroyed on the spot instead of resumed, and its coroutine may lock the owner.
    [[nodiscard]] Woken take_all();

    //! Parks the caller until `ready()` holds, checked under `m`. A cancelled wait (task abort)
    //! leaves with operation_aborted. `keep` holds the owner alive while a cancel may arrive.
    //! A wait still parked when its context shuts down is dropped with its coroutine.
    template <class Mutex, class Ready>
    static Task<void> wait_until(std::shared_ptr<void> keep, Mutex& m, WaitList& list, Ready ready) {
        co_await asio::async_initiate<decltype(use_awaitable), void(ErrorCode)>(
            [&](auto raw_handler) {
                Executor ex = asio::get_associated_executor(raw_handler);
                auto outer_slot = asio::get_associated_cancellation_slot(raw_handler);
                ParkedWaits& service = ParkedWaits::of(ex);
                // Wrap first: the wrapper takes over the handler's cancellation slot, so the
                // cancel hook must go on the wrapper's slot.
                Handler handler(std::move(raw_handler));
                auto slot = handler.get_cancellation_slot();
                ParkedWait::Resume resume{std::move(ex), outer_slot, std::move(handler)};
                std::unique_lock lock(m);
                if (ready()) {
                    lock.unlock();
                    complete(std::move(resume), {});
                    return;
                }
                auto wait = std::make_shared<ParkedWait>();
                wait->resume.emplace(std::move(resume));
                wait->service = &service;
                if (!service.add(wait)) {  // the context is going: nothing would resume it
                    lock.unlock();
                    complete(std::move(*wait->resume), asio::error::operation_aborted);
                    return;
                }
                if (slot.is_connected()) {
                    slot.assign([keep, &m, &list, weak = std::weak_ptr(wait)](asio::cancellation_type) {
                        auto w = weak.lock();
                        if (!w) return;
                        std::unique_lock inner(m);
                        if (!list.remove(*w)) return;  // already taken by a wake
                        inner.unlock();
                        if (auto r = w->take()) complete(std::move(*r), asio::error::operation_aborted);
                    });
                }
                list.waits_.push_back(std::move(wait));
            },
            use_awaitable);
    }

private:
    // Never resumes inline: the caller may hold the owner's mutex. The awaiting operation's slot
    // is cleared first, in the waiter's own context, as every completing operation must: it
    // still points into the wrapper, which is gone once the handler has run, and a later
    // cancellation through it (a select that cancels its losers) would reach freed memory.
    static void complete(ParkedWait::Resume r, ErrorCode ec) {
        asio::post(r.executor, [slot = r.outer, h = std::move(r.handler), ec]() mutable {
            if (slot.is_connected()) slot.clear();
            std::move(h)(ec);
        });
    }

    bool remove(const ParkedWait& w) {
        auto it = std::find_if(waits_.begin(), waits_.end(), [&](const auto& p) { return p.get() == &w; });
        if (it == waits_.end()) return false;
        waits_.erase(it);
        return true;
    }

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
        for (auto& w : std::exchange(waits_, {}))
            if (auto r = w->take()) complete(std::move(*r), {});
    }
    std::vector<std::shared_ptr<ParkedWait>> waits_;
};

inline WaitList::Woken WaitList::take_all() { return Woken(std::exchange(waits_, {})); }

}  // namespace quorvane::runtime::detail
