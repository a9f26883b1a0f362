/*
 * Applies messages to one AppState, one at a time, and carries out what each change asks for.
 * step() notes what the window shows, takes the time and reduces the message; after_effect() then
 * starts the resulting effect and brings the running subscriptions in line with the new state. UI
 * requests, a window command and the snapshot go to the LoopObserver afterwards, in that order.
 * app_loop() feeds step() from the channel, and the constructor does a first round without a
 * message.
 */
#include "app/app_loop.hpp"

#include <chrono>

#include "crypto/stores/local_settings.hpp"
#include "rt/run_effect.hpp"
#include "rt/subscriptions/subscription_set.hpp"
#include "state/update/reduce.hpp"

namespace quorvane::app {

// A message that is none of the three quiet kinds falls through to Always, so a new kind publishes
// until it is given a quieter rule here.
SnapshotRule snapshot_rule(const StateMsg& msg) {
    // A store written shows nothing unless it failed, which is a toast.
    if (const auto* c = std::get_if<CryptoMsg>(&msg); c != nullptr && std::holds_alternative<msg::LocalFileSaved>(*c))
        return SnapshotRule::AfterHeartbeat;
    const auto* w = std::get_if<WindowMsg>(&msg);
    if (w == nullptr) return SnapshotRule::Always;
    if (std::holds_alternative<msg::Tick>(*w)) return SnapshotRule::AfterTick;
    if (std::holds_alternative<msg::HeartbeatDone>(*w)) return SnapshotRule::AfterHeartbeat;
    return SnapshotRule::Always;
}

Shown Shown::of(const AppState& state) {
    return {state.toast.shown, state.activity.name, state.conversations.messages.size()};
}

bool own_card_open(const AppState& state) {
    const auto& card = state.profile.profile_card;
    const auto& session = state.connection.session;
    return card && session && card->user_id == session->user_id;
}

// A Tick that takes the messages from 12 to 11 publishes, while the same drop under AfterHeartbeat
// does not, since that rule compares the toast alone.
bool publish_after(SnapshotRule rule, const Shown& before, const AppState& after) {
    const bool toast_changed = before.toast != after.toast.shown;
    switch (rule) {
        case SnapshotRule::Always: return true;
        case SnapshotRule::AfterHeartbeat: return toast_changed;
        case SnapshotRule::AfterTick:
            // The open settings window and the own profile card show the activity live.
            return toast_changed || after.activity.name != before.activity ||
                   after.conversations.messages.size() != before.messages ||
                   after.settings_window.user_settings_open || own_card_open(after);
    }
    return true;
}

StepTime read_clocks() {
    using namespace std::chrono;
    return {duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(), MonoClock::now()};
}

StartFiles read_start_files(std::filesystem::path data_dir) {
    StartFiles files;
    files.settings = crypto::load_settings(data_dir, &files.notices);
    files.panels = crypto::load_panel_prefs(data_dir);
    // Moved last, as both loads above still read the path.
    files.folder.data_dir = std::move(data_dir);
    return files;
}

AppLoop::AppLoop(std::string api_url, StartFiles files, AppSender tx, runtime::Executor tasks, LoopObserver& observer)
    : tx_(std::move(tx)), tasks_(std::move(tasks)), observer_(observer), timing_(observer.timing()) {
    auto [state, first] = AppState::create(std::move(api_url), std::move(files));
    state_ = std::move(state);
    // Filled in before after_effect(), because subscriptions() is computed from state_.
    state_.desktop = observer_.desktop();
    state_.audio = observer_.audio();
    state_.presence_refresh = timing_.presence_refresh;
    state_.typing_periods = {timing_.typing.interval, timing_.typing.tick + timing_.typing.expiry};
    state_.now = read_clocks();
    after_effect(std::move(first));
    observer_.publish_snapshot(state_);
    observer_.step_done(state_);
}

AppLoop::~AppLoop() = default;

void AppLoop::after_effect(Effect effect) {
    rt::run_effect(std::move(effect), tx_, tasks_);
    auto wanted = subscriptions(state_, tx_, timing_, observer_.restore_backoff(), observer_.camera());
    rt::reconcile_subscriptions(running_, std::move(wanted), tasks_, restarts_);
}

void AppLoop::step(StateMsg msg) {
    // Both are taken before reduce(), which changes state_ in place and is given msg by move.
    const Shown before = Shown::of(state_);
    const SnapshotRule rule = snapshot_rule(msg);
    state_.now = read_clocks();
    observer_.step_begin(msg);
    after_effect(update::reduce(state_, std::move(msg)));
    // UI work before the window command: an update is installed before the quit that follows it.
    for (auto& request : std::exchange(state_.window.ui_requests, {})) observer_.ui_request(std::move(request));
    // The exchange leaves WindowNone behind, so a command is forwarded once and the snapshot below
    // does not carry it.
    const auto command = std::exchange(state_.window.window_request, WindowNone);
    if (command != WindowNone) observer_.window_command(command);
    if (publish_after(rule, before, state_)) observer_.publish_snapshot(state_);
    observer_.step_done(state_);
}

runtime::Task<void> app_loop(std::string api_url, StartFiles files, runtime::Receiver<StateMsg> rx, AppSender tx,
                             runtime::Executor tasks, LoopObserver& observer) {
    AppLoop loop(std::move(api_url), std::move(files), std::move(tx), std::move(tasks), observer);
    for (;;) {
        std::optional<StateMsg> msg = co_await rx.recv();
        // An empty optional means the channel has closed. Returning destroys loop and the state it
        // owns; observer is held by reference and must outlive this coroutine.
        if (!msg) co_return;
        loop.step(std::move(*msg));
    }
}

}  // namespace quorvane::app
