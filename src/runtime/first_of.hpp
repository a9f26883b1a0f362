#pragma once
// Waiting for whichever of a few tasks finishes first, without asio's parallel group: a select
// straight on the multi-threaded workers cancels its children from one thread while they run and
// end on others, and reaches freed memory. Here every branch, its signal, and every cancellation
// of it live on one strand, and a branch is cancelled only while it still runs.
#include <array>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/dispatch.hpp>

#include "runtime/asio.hpp"
#include "runtime/parked_waits.hpp"
#include "runtime/wait_until.hpp"

namespace quorvane::runtime {

//! What a branch of `first_of` gives back: a void task gives `std::monostate`.
template <class T>
using FirstOfValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

namespace detail {

//! The executor the branches share: the caller's own when it is a strand (branches may then share
//! the caller's data without a lock, as they did as its children), else a new strand of it.
Executor race_strand(const Executor& ex);

template <class... T>
struct Race {
    static constexpr std::size_t count = sizeof...(T);
    using Result = std::variant<FirstOfValue<T>...>;
    //! Shared with the waiting caller, whose frame must not own the race: a race left unfinished
    //! when its context shuts down is freed with its branches, and the caller's frame with it.
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr first_failure;
    };

    Race(Executor s, std::shared_ptr<Outcome> o, Task<T>... t)
        : strand(std::move(s)), outcome(std::move(o)), tasks(std::move(t)...) {}

    Executor strand;
    std::shared_ptr<Outcome> outcome;
    std::tuple<Task<T>...> tasks;
    std::array<asio::cancellation_signal, count> signals;
    std::array<bool, count> ended{};
    std::size_t running = count;
    std::optional<ParkedWait::Resume> waiter;  // the caller, resumed once every branch has ended

    //! On the strand: cancels the branches that still run, but the winner.
    void cancel() {
        for (std::size_t i = 0; i < count; ++i)
            if (!ended[i] && !(outcome->result && outcome->result->index() == i))
                signals[i].emit(asio::cancellation_type::terminal);
    }
};

template <std::size_t I, class R, class T>
Task<void> branch(std::shared_ptr<R> race, Task<T> task) {
    auto& result = race->outcome->result;
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        if (result) co_return;
        result.emplace(std::in_place_index<I>);
    } else {
        T value = co_await std::move(task);
        if (result) co_return;
        result.emplace(std::in_place_index<I>, std::move(value));
    }
    race->cancel();
}

template <class R, std::size_t... I>
void launch(const std::shared_ptr<R>& race, std::index_sequence<I...>) {
    (asio::co_spawn(race->strand, branch<I>(race, std::move(std::get<I>(race->tasks))),
                    asio::bind_cancellation_slot(race->signals[I].slot(),
                                                 [race](std::exception_ptr failure) {
                                                     race->ended[I] = true;
                                                     auto& first = race->outcome->first_failure;
                                                     if (failure && !first) first = failure;
                                                     if (--race->running == 0) complete_wait(std::move(*race->waiter), {});
                                                 })),
     ...);
    // A branch that won before the later ones started: they start cancelled.
    if (race->outcome->result) race->cancel();
}

}  // namespace detail

//! Runs the tasks side by side and gives the value of the first to finish without an exception,
//! at its index; the others are cancelled and waited for. When every branch fails, the first
//! failure is rethrown. Cancelling the caller cancels every branch. What asio's `a || b` does.
template <class... T>
Task<std::variant<FirstOfValue<T>...>> first_of(Task<T>... tasks) {
    using Race = detail::Race<T...>;
    // Every awaited value is built in a local first (g++ 12 rules 1 and 9, docs/toolchain.md).
    const Executor caller = co_await asio::this_coro::executor;
    auto outcome = std::make_shared<typename Race::Outcome>();
    auto race = std::make_shared<Race>(detail::race_strand(caller), outcome, std::move(tasks)...);
    auto start = [race = std::move(race)](auto raw_handler) mutable {
        Executor ex = asio::get_associated_executor(raw_handler);
        auto outer_slot = asio::get_associated_cancellation_slot(raw_handler);
        // Wrap first: the wrapper takes over the handler's slot (as in wait_until).
        asio::any_completion_handler<void(ErrorCode)> handler(std::move(raw_handler));
        auto slot = handler.get_cancellation_slot();
        if (slot.is_connected())
            slot.assign([weak = std::weak_ptr(race)](asio::cancellation_type) {
                if (auto r = weak.lock()) asio::dispatch(r->strand, [r] { r->cancel(); });
            });
        race->waiter.emplace(detail::ParkedWait::Resume{std::move(ex), outer_slot, std::move(handler)});
        auto strand = race->strand;
        asio::dispatch(strand, [race = std::move(race)] { detail::launch(race, std::index_sequence_for<T...>{}); });
    };
    auto ended = asio::async_initiate<decltype(use_awaitable), void(ErrorCode)>(std::move(start), use_awaitable);
    co_await std::move(ended);
    if (!outcome->result) std::rethrow_exception(outcome->first_failure);
    co_return std::move(*outcome->result);
}

}  // namespace quorvane::runtime
