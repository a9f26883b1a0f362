#pragma once
// The network loop: the one owner of the state. Each message from the app channel is reduced,
// its effect started, the subscriptions reconciled, a window command forwarded and a snapshot
// published; nothing is awaited but the channel.
#include <filesystem>
#include <string>

#include "app/loop_observer.hpp"
#include "rt/subscription_registry.hpp"
#include "runtime/channel.hpp"
#include "state/app_state.hpp"

namespace quorvane::app {

//! The loop's own values; one `step` handles one message completely.
class AppLoop {
public:
    //! Builds the state from the start files (`read_start_files`), runs the first effect,
    //! starts the first subscriptions and publishes the first snapshot. Tasks and subscriptions
    //! run on `tasks`.
    AppLoop(std::string api_url, StartFiles files, AppSender tx, runtime::Executor tasks, LoopObserver& observer);
    ~AppLoop();
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    void step(StateMsg msg);
    const AppState& state() const { return state_; }

private:
    void after_effect(Effect effect);

    AppState state_;
    AppSender tx_;
    runtime::Executor tasks_;
    LoopObserver& observer_;
    subscriptions::LiveTiming timing_;
    rt::RunningSubscriptions running_;
    rt::RestartMemory restarts_;
};

//! When a step publishes: always, except after `Tick`, `HeartbeatDone` and `LocalFileSaved`,
//! which publish only when something visible changed, so an idle client does not redraw every
//! 5 s and a store written does not redraw the window.
enum class SnapshotRule { Always, AfterTick, AfterHeartbeat };
SnapshotRule snapshot_rule(const StateMsg& msg);
//! What a quiet step may change that the window shows, as it stood before the step.
struct Shown {
    std::uint64_t toast = 0;  // the toasts shown so far: a tick may show the next one
    std::string activity;
    std::size_t messages = 0;  // a tick hides expired messages
    static Shown of(const AppState& state);
};
bool publish_after(SnapshotRule rule, const Shown& before, const AppState& after);

//! Runs the loop until the channel closes or the task is aborted.
runtime::Task<void> app_loop(std::string api_url, StartFiles files, runtime::Receiver<StateMsg> rx, AppSender tx,
                             runtime::Executor tasks, LoopObserver& observer);

//! The clocks as they stand: the one place the loop's steps take their time from.
StepTime read_clocks();

//! What start-up reads of the data folder before the window exists (the renderer and the scale
//! come from it) and hands to the loop: "settings.json" (one that cannot be read is kept aside,
//! said in `notices`) and "panel_prefs.txt". Both are plain files.
StartFiles read_start_files(std::filesystem::path data_dir);

}  // namespace quorvane::app
