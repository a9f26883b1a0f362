#pragma once
// What the call session and the voice session share: running a blocking device opener off the
// runtime, the realtime frames as a channel a select can wait on, and one backend call.
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "net/client/client.hpp"
#include "records/frame_records.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/channel.hpp"

namespace quorvane::media {

using FrameEvent = runtime::BroadcastResult<api::RealtimeFrame>;

//! Runs `f`, which blocks (a device opener waits up to 5 s for its thread), on a thread of its
//! own, so that no runtime worker waits with it.
template <class F>
runtime::Task<std::invoke_result_t<F>> off_runtime(F f) {
    using R = std::invoke_result_t<F>;
    auto channel = runtime::make_channel<R>();
    std::thread([f = std::move(f), tx = std::move(channel.first)]() mutable { tx.send(f()); }).detach();
    auto next = channel.second.recv();
    std::optional<R> result = co_await std::move(next);
    co_return std::move(*result);
}

//! The client's realtime frames from now on, moved into a channel so that a select can wait for
//! one without taking it. The channel ends after a `Closed`.
runtime::Receiver<FrameEvent> subscribe_frames(const client::ApiHandle& client, const runtime::Executor& ex);

//! One backend function through the router.
runtime::Task<client::Outcome> backend_call(client::ApiHandle client, std::string name, api::BackendObject args);

}  // namespace quorvane::media
