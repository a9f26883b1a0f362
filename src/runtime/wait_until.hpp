#pragma once
// Parking a coroutine on a wait list until its owner's condition holds.
#include <memory>
#include <mutex>
#include <utility>

#include "runtime/asio.hpp"
#include "runtime/parked_waits.hpp"
#include "runtime/wait_list.hpp"

namespace quorvane::runtime::detail {

// Never resumes inline: the caller may hold the owner's mutex. The awaiting operation's slot
// is cleared first, in the waiter's own context, as every completing operation must: it
// still points into the wrapper, which is gone once the handler has run, and a later
// cancellation through it (a select that cancels its losers) would reach freed memory.
void complete_wait(ParkedWait::Resume r, ErrorCode ec);

//! Parks the caller until `ready()` holds, checked under `m`. A cancelled wait (task abort)
//! leaves with operation_aborted. `keep` holds the owner alive while a cancel may arrive.
//! A wait still parked when its context shuts down is dropped with its coroutine.
template <class Mutex, class Ready>
Task<void> wait_until(std::shared_ptr<void> keep, Mutex& m, WaitList& list, Ready ready) {
    using Handler = asio::any_completion_handler<void(ErrorCode)>;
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
                complete_wait(std::move(resume), {});
                return;
            }
            auto wait = std::make_shared<ParkedWait>();
            wait->resume.emplace(std::move(resume));
            wait->service = &service;
            if (!service.add(wait)) {  // the context is going: nothing would resume it
                lock.unlock();
                complete_wait(std::move(*wait->resume), asio::error::operation_aborted);
                return;
            }
            if (slot.is_connected()) {
                slot.assign([keep, &m, &list, weak = std::weak_ptr(wait)](asio::cancellation_type) {
                    auto w = weak.lock();
                    if (!w) return;
                    std::unique_lock inner(m);
                    if (!list.remove(*w)) return;  // already taken by a wake
                    inner.unlock();
                    if (auto r = w->take()) complete_wait(std::move(*r), asio::error::operation_aborted);
                });
            }
            list.park(std::move(wait));
        },
        use_awaitable);
}

}  // namespace quorvane::runtime::detail
