#include "state/app_state.hpp"

#include <algorithm>
#include <utility>

#include "platform/sound_requests.hpp"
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

std::pair<AppState, Effect> AppState::create(std::string api_url, StartFiles files) {
    AppState state;
    std::string connect_url = api_url;
    state.connection.api_url = std::move(api_url);
    state.local = std::move(files.folder);
    const auto& widths = files.panels;
    state.panels.sidebar_width = widths.sidebar;
    state.panels.members_panel_width = widths.members;
    state.panels.members_panel_pos = widths.members;
    state.panels.members_panel_target = widths.members;
    state.settings = settings_from(files.settings);
    if (!files.notices.empty()) state.set_toast(files.notices.front());
    // The launch update check joins this batch with the self-update.
    Effect first = Effect::batch({Effect::task(ConnectionJob{job::Connect{std::move(connect_url)}}),
                                  Effect::task(CryptoJob{job::LoadSavedSession{state.local}})});
    return {std::move(state), std::move(first)};
}

void CallState::open_call_channel() {
    auto [tx, rx] = runtime::open_channel<api::CallCommand>();
    call_command_tx = std::move(tx);
    // A new slot: a session still starting with the old one finds it as it was left.
    call_command_rx = std::make_shared<CallCommandSlot>();
    call_command_rx->receiver.emplace(std::move(rx));
}

void AppState::set_toast(std::string text) {
    toast.toast = std::move(text);
    toast.toast_at = MonoClock::now();
}

void AppState::reset_for_sign_out() {
    // Whole areas are replaced, so a field added to an account-bound area is emptied too.
    connection.session.reset();
    // The status of a lost socket belongs to the session; the client itself is still there.
    if (std::exchange(connection.link_lost, false)) connection.status = "Connected to server";
    connection.restore_retrying = false;
    toast.toast.reset();
    auth = {};
    verify = {};
    friends = {};
    profile = {};
    // A decryption still running for the old account must never match a page of the next.
    const auto tickets = conversations.decrypt_tickets;
    conversations = {};
    conversations.decrypt_tickets = tickets;
    search = {};
    // A call that rang here rings no more once its account is gone.
    if (calls.my_call && calls.my_call->status == "ringing" && !calls.my_call->is_caller) platform::stop_ringtone();
    // The mute switches are cleared, not replaced: whatever still reads them reads these.
    auto mic_muted = std::move(calls.mic_muted);
    auto speaker_muted = std::move(calls.speaker_muted);
    calls = {};
    mic_muted->store(false);
    speaker_muted->store(false);
    calls.mic_muted = std::move(mic_muted);
    calls.speaker_muted = std::move(speaker_muted);
    navigation = {};
    servers = {};
    voice = {};
    std::string report_filter = std::move(admin.admin_report_filter);  // a console preference
    admin = {};
    admin.admin_report_filter = std::move(report_filter);
    bots.new_bot_token.reset();
    settings_window.user_settings_open = false;
    settings_window.user_settings_tab = 0;
    settings_window.settings_notice.reset();
    settings_window.privacy_notice.reset();
    settings_window.profile_saving = false;
    user_settings = {};
    crypto = {};
    // The links end with the account: their handles go, and a Shutdown ends each at once.
    for (const auto& [id, handle] : peer.peer_links) peer::send_peer_command(handle, peer::cmd::Shutdown{});
    const auto photo_seq = peer.peer_photo_seq;
    peer = {};
    peer.peer_photo_seq = photo_seq;
    // A recording under way ends with the account (its recorder stops as the old slot goes, or as
    // a start still opening it finishes), so the next account never gets it attached.
    voice_note_recording = false;
    voice_note_recorder = std::make_shared<platform::VoiceNoteSlot>();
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
