#pragma once
// Work on the data folder's disk queue (crypto/stores/local_folder.hpp), awaited by a task.
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "crypto/stores/local_folder.hpp"
#include "runtime/asio.hpp"
#include "runtime/channel.hpp"

namespace quorvane::tasks {

namespace detail {
template <class R>
runtime::Task<R> disk_result(runtime::Receiver<R> results) {
    auto pending = results.recv();
    std::optional<R> result = co_await std::move(pending);
    if (!result) throw std::runtime_error("the disk work ended without a result");
    co_return std::move(*result);
}
}  // namespace detail

//! Queues `work` at once, behind everything asked of the folder before (so call it while the
//! effect runner hands out the jobs in their order, not inside a task that starts later), and
//! gives the task that waits for its result without holding a worker. Work that throws gives
//! `failed(reason)` instead, the exception's text as the reason, so the task still ends with the
//! message the user reads it in.
template <class F, class Failed>
auto on_disk(const crypto::LocalFolder& folder, F work, Failed failed) -> runtime::Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    static_assert(std::is_invocable_r_v<R, Failed&, std::string>, "`failed` makes the result from a reason");
    auto [tx, rx] = runtime::make_channel<R>();
    folder.disk->submit([work = std::move(work), failed = std::move(failed), tx = std::move(tx)]() mutable {
        std::optional<R> result;
        try {
            result.emplace(work());
        } catch (const std::exception& e) {
            result.emplace(failed(std::string(e.what())));
        } catch (...) {
            result.emplace(failed(std::string("unknown error")));
        }
        tx.send(std::move(*result));
    });
    return detail::disk_result<R>(std::move(rx));
}

}  // namespace quorvane::tasks
