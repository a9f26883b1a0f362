#include "rt/subscriptions/qr_scan.hpp"

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/channel.hpp"
#include "runtime/timer.hpp"

namespace quorvane::subscriptions {

namespace {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

// Tells the camera thread to end, whichever way the forwarding ends (its cancellation included).
struct StopOnExit {
    StopFlag stop;
    ~StopOnExit() { stop->store(true); }
};

// The message of one event; true for the two that end the scan.
std::pair<StateMsg, bool> message_of(platform::ScanEvent event) {
    if (auto* preview = std::get_if<platform::ScanPreview>(&event))
        return {StateMsg(ServersMsg(msg::InviteScanPictureTaken{std::move(preview->jpeg)})), false};
    if (auto* code = std::get_if<platform::ScanCode>(&event))
        return {StateMsg(ServersMsg(msg::InviteScanned{std::move(code->text)})), true};
    auto& failure = std::get<platform::ScanFailure>(event);
    return {StateMsg(ServersMsg(msg::InviteScanFailed{std::move(failure)})), true};
}

}  // namespace

runtime::Task<void> qr_scan_subscription(AppSender tx, platform::InviteCameraHandle camera) {
    auto [events, inbox] = runtime::make_channel<platform::ScanEvent>();
    const StopOnExit guard{std::make_shared<std::atomic<bool>>(false)};
    try {
        std::thread([camera = std::move(camera), events = std::move(events), stop = guard.stop] {
            const platform::ScanSink sink = [&events](platform::ScanEvent e) { return events.send(std::move(e)); };
            if (!camera) {
                sink(platform::ScanFailure{platform::ScanFailure::Kind::NoSupport});
                return;
            }
            camera->scan(sink, *stop);
        }).detach();
    } catch (const std::system_error& e) {
        tx.send(StateMsg(ServersMsg(msg::InviteScanFailed{{platform::ScanFailure::Kind::NoThread, e.what()}})));
        co_return;
    }
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) co_return;  // the thread ended without a last word
        auto [message, last] = message_of(std::move(*event));
        if (!tx.send(std::move(message))) co_return;
        if (last) break;
    }
    // The code or the failure stands until the state lets the key go (the dialog closes, or
    // opens again): ending here would have the registry start the camera again a second later
    // whenever the loop is slower than that to take the last word.
    auto parked = runtime::sleep_until(runtime::Clock::time_point::max());
    co_await std::move(parked);
}

}  // namespace quorvane::subscriptions
