#include "state/app_state.hpp"

#include <algorithm>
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
    s.ui_scale = stored.ui_scale ? std::min(std::max(*stored.ui_scale, 0.8f), 1.4f) : 1.0f;
    s.share_activity = stored.share_activity.value_or(true);
    s.e2ee_pad_messages = stored.e2ee_pad_messages.value_or(true);
    s.chat_ttl_seconds = stored.chat_ttl_seconds;
    return s;
}

void AppState::set_toast(std::string text) {
    toast.toast = std::move(text);
    toast.toast_at = MonoClock::now();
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
    return Effect::task(CryptoJob{job::SaveSettings{local, std::move(out)}});
}

}  // namespace quorvane
