/*
 * Converts settings between their stored and live forms, runs the toast queue and builds the
 * effects that start the client and save its settings. Stored settings pass through one
 * conversion, both at start and when they are put back, so defaults and limits agree. Toasts wait
 * only while one is showing, with important ones ahead of ordinary ones.
 */
#include "state/app_state.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

#include "state/app_state_parts.hpp"
#include "state/jobs/connection.hpp"
#include "state/jobs/crypto.hpp"

namespace quorvane {

SettingsState settings_from(const crypto::PersistedSettings& stored) {
    SettingsState s;
    s.input_device = stored.input_device;
    s.output_device = stored.output_device;
    s.noise_gate->store(stored.noise_gate.value_or(0.008f));
    s.voice_gains->gains = stored.voice_gains;
    // Limits a stored scale to 0.8 to 1.4: 2.0 becomes 1.4 and 0.5 becomes 0.8, while an absent
    // one gives 1.0.
    s.ui_scale = stored.ui_scale ? std::min(std::max(*stored.ui_scale, 0.8f), 1.4f) : 1.0f;
    s.share_activity = stored.share_activity.value_or(true);
    s.e2ee_pad_messages = stored.e2ee_pad_messages.value_or(true);
    s.chat_ttl_seconds = stored.chat_ttl_seconds;
    return s;
}

namespace {

// A burst of notices beyond this loses its latest ordinary ones: the user could not read them all.
constexpr std::size_t toasts_waiting_at_most = 8;

}  // namespace

void AppState::set_toast(const Toast& raised, bool important) {
    auto& t = toast;
    if (t.toast == raised) {
        t.toast_at = now.mono;
        return;
    }
    if (const auto queued = std::ranges::find(t.waiting, raised, &WaitingToast::toast); queued != t.waiting.end()) {
        // Only a rise from ordinary to important goes on: the old entry is removed and the toast
        // is inserted again further forward.
        if (!important || queued->important) return;
        t.waiting.erase(queued);
    }
    if (!t.toast) {
        t.toast = raised;
        t.toast_at = now.mono;
        ++t.shown;
        return;
    }
    // Inserting before the first ordinary entry keeps important ones in arrival order: A!, b, c
    // plus D! becomes A!, D!, b, c.
    const auto place = important ? std::ranges::find(t.waiting, false, &WaitingToast::important) : t.waiting.end();
    t.waiting.insert(place, WaitingToast{raised, important});
    if (t.waiting.size() <= toasts_waiting_at_most) return;
    // Falls back to the last entry when all nine are important; otherwise the backward search
    // picks the latest ordinary one, which may be the toast just added.
    auto dropped = std::prev(t.waiting.end());
    for (auto it = t.waiting.end(); it != t.waiting.begin();) {
        if (!(--it)->important) {
            dropped = it;
            break;
        }
    }
    t.waiting.erase(dropped);
}

void AppState::next_toast() {
    auto& t = toast;
    if (t.waiting.empty()) {
        t.toast.reset();
    } else {
        t.toast = std::move(t.waiting.front().toast);
        t.waiting.erase(t.waiting.begin());
        t.toast_at = now.mono;
    }
    // Counts the change to no toast as well.
    ++t.shown;
}

void put_back_stored_settings(SettingsState& settings) {
    // The shared cells stay the same objects: the audio threads hold them.
    const SettingsState stored = settings_from(settings.stored);
    settings.input_device = stored.input_device;
    settings.output_device = stored.output_device;
    settings.noise_gate->store(stored.noise_gate->load());
    {
        // The audio threads may be reading these gains, so the contents are replaced under the
        // mutex.
        std::lock_guard lock(settings.voice_gains->mutex);
        settings.voice_gains->gains = stored.voice_gains->copy();
    }
    settings.ui_scale = stored.ui_scale;
    settings.share_activity = stored.share_activity;
    settings.e2ee_pad_messages = stored.e2ee_pad_messages;
    settings.chat_ttl_seconds = stored.chat_ttl_seconds;
}

Effect start_effect(std::string connect_url, const crypto::LocalFolder& local) {
    // The launch update check joins this batch with the self-update.
    return Effect::batch({Effect::task(ConnectionJob{job::Connect{std::move(connect_url)}}),
                          Effect::task(CryptoJob{job::LoadSavedSession{local}})});
}

Effect AppState::persist_settings() const {
    crypto::PersistedSettings out;
    out.input_device = settings.input_device;
    out.output_device = settings.output_device;
    out.noise_gate = settings.noise_gate->load();
    out.ui_scale = settings.ui_scale;
    out.voice_gains = settings.voice_gains->copy();
    out.share_activity = settings.share_activity;
    out.e2ee_pad_messages = settings.e2ee_pad_messages;
    out.chat_ttl_seconds = settings.chat_ttl_seconds;
    // The job gets its own copy of the values, so a setting changed after this call needs another
    // call to be saved.
    return Effect::task(CryptoJob{job::SaveSettings{local, std::move(out)}});
}

}  // namespace quorvane
