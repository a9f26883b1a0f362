/*
 * A coroutine polls the desktop's audio inputs and outputs and sends both lists in one message
 * when either has changed.
 */
#include "rt/subscriptions/device_lists.hpp"

namespace quorvane::subscriptions {

runtime::Task<void> watch_audio_devices(AppSender tx, platform::DesktopHandle desktop, DeviceLists shown,
                                        runtime::Clock::duration period) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    runtime::Interval interval(ex, period);
    for (;;) {
        co_await interval.tick();
        DeviceLists now{desktop->audio_inputs(), desktop->audio_outputs()};
        if (now == shown) continue;
        // Copied, because the next line moves `now` away and `shown` must stay whole for later
        // comparisons.
        shown = now;
        if (!tx.send(StateMsg(SettingsMsg(msg::AudioDevicesListed{std::move(now.inputs), std::move(now.outputs)}))))
            co_return;
    }
}

}  // namespace quorvane::subscriptions
