/*
 * Bridges the client's broadcast of realtime frames into a channel through a spawned task, and
 * wraps a single backend call as an awaitable task.
 */
#include "media/session_support.hpp"

#include "net/dispatch/router.hpp"
#include "runtime/task.hpp"

namespace quorvane::media {

namespace {

runtime::Task<void> pump(runtime::BroadcastReceiver<api::RealtimeFrame> rx, runtime::Sender<FrameEvent> out) {
    for (;;) {
        FrameEvent event = co_await rx.recv();
        // Noted before the event is moved away. The closing event is still sent on, and the loop
        // ends after it or once a send fails.
        const bool closed = std::holds_alternative<runtime::Closed>(event);
        if (!out.send(std::move(event)) || closed) co_return;
    }
}

}  // namespace

runtime::Receiver<FrameEvent> subscribe_frames(const client::ApiHandle& client, const runtime::Executor& ex) {
    auto channel = runtime::make_channel<FrameEvent>();
    // Subscribed here, not inside the task, so frames arriving before the task first runs are not
    // missed.
    runtime::spawn(ex, pump(client->realtime_events.subscribe(), std::move(channel.first)));
    return std::move(channel.second);
}

runtime::Task<client::Outcome> backend_call(client::ApiHandle client, std::string name, api::BackendObject args) {
    client::BackendCall call{std::move(name), std::move(args), std::move(client)};
    auto sent = client::call_backend(std::move(call));
    client::Outcome outcome = co_await std::move(sent);
    co_return outcome;
}

}  // namespace quorvane::media
