#pragma once
// Parked coroutines of one shared object (channel, watched value, broadcast). The owner's mutex
// guards both its data and the list, so a wake-up can never slip between a check and a park.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/asio.hpp"

namespace quorvane::runtime::detail {

class WaitList {
public:
    using Handler = asio::any_completion_handler<void(ErrorCode)>;

    class Woken;
    //! Takes every parked waiter, under the owner's mutex; they are woken when the returned
    //! value goes, which must be after the mutex is released: a waiter whose runtime has shut
    //! down is destroyed on the spot instead of resumed, and its coroutine may lock the owner.
    [[nodiscard]] Woken take_all();

    bool empty() const { return entries_.empty(); }

    //! Parks the caller until `ready()` holds, checked under `m`. A cancelled wait (task abort)
    //! leaves with operation_aborted. `keep` holds the owner alive while a cancel may arrive.
    template <class Mutex, class Ready>
    static Task<void> wait_until(std::shared_ptr<void> keep, Mutex& m, WaitList& list, Ready ready) {
        co_await asio::async_initiate<decltype(use_awaitable), void(ErrorCode)>(
            [&](auto raw_handler) {
                Executor ex = asio::get_associated_executor(raw_handler);
                auto outer_slot = asio::get_associated_cancellation_slot(raw_handler);
                // Wrap first: the wrapper takes over the handler's cancellation slot, so the
                // cancel hook must go on the wrapper's slot.
                Handler handler(std::move(raw_handler));
                std::unique_lock lock(m);
                if (ready()) {
                    lock.unlock();
                    complete({0, std::move(ex), outer_slot, std::move(handler)}, {});
                    return;
                }
                const std::uint64_t id = list.next_id_++;
                auto slot = handler.get_cancellation_slot();
                if (slot.is_connected()) {
                    slot.assign([keep, &m, &list, id](asio::cancellation_type) {
                        std::unique_lock inner(m);
                        if (auto e = list.take(id)) complete(std::move(*e), asio::error::operation_aborted);
                    });
                }
                list.entries_.push_back({id, std::move(ex), outer_slot, std::move(handler)});
            },
            use_awaitable);
    }

private:
    struct Entry {
        std::uint64_t id;
        Executor executor;                 // where the parked coroutine resumes
        asio::cancellation_slot outer;     // the awaiting operation's slot
        Handler handler;
    };

    // Never resumes inline: the caller may hold the owner's mutex. The awaiting operation's slot
    // is cleared first, in the waiter's own context, as every completing operation must: it
    // still points into the wrapper, which is gone once the handler has run, and a later
    // cancellation through it (a select that cancels its losers) would reach freed memory.
    static void complete(Entry e, ErrorCode ec) {
        asio::post(e.executor, [slot = e.outer, h = std::move(e.handler), ec]() mutable {
            if (slot.is_connected()) slot.clear();
            std::move(h)(ec);
        });
    }

    std::optional<Entry> take(std::uint64_t id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->id != id) continue;
            Entry e = std::move(*it);
            entries_.erase(it);
            return e;
        }
        return std::nullopt;
    }

    std::vector<Entry> entries_;
    std::uint64_t next_id_ = 0;
};

//! Wakes the waiters it holds when it goes. Declare it before the owner's lock so that it goes
//! after the lock.
class WaitList::Woken {
public:
    Woken() = default;
    explicit Woken(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    Woken(Woken&&) = default;
    Woken& operator=(Woken&& o) noexcept {
        wake();
        entries_ = std::move(o.entries_);
        return *this;
    }
    ~Woken() { wake(); }

private:
    void wake() {
        for (auto& e : std::exchange(entries_, {})) complete(std::move(e), {});
    }
    std::vector<Entry> entries_;
};

inline WaitList::Woken WaitList::take_all() { return Woken(std::exchange(entries_, {})); }

}  // namespace quorvane::runtime::detail
