#pragma once
// Work on the data folder's disk queue (crypto/stores/local_folder.hpp), awaited by a task.
#include <optional>
#include <stdexcept>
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
//! gives the task that waits for its result without holding a worker.
template <class F>
auto on_disk(const crypto::LocalFolder& folder, F work) -> runtime::Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    auto [tx, rx] = runtime::make_channel<R>();
    folder.disk->submit([work = std::move(work), tx = std::move(tx)]() mutable { tx.send(work()); });
    return detail::disk_result<R>(std::move(rx));
}

}  // namespace quorvane::tasks
