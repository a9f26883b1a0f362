// Sign-out: the session and everything bound to the account go.
#include <string>
#include <utility>

#include "state/app_state.hpp"
#include "state/app_state_parts.hpp"

namespace quorvane {

void AppState::reset_for_sign_out() {
    // Whole areas are replaced, so a field added to an account-bound area is emptied too.
    connection.session.reset();
    // The status of a lost socket belongs to the session; the client itself is still there.
    if (std::exchange(connection.link_lost, false)) connection.line = ConnectionState::Line::Connected;
    connection.link_back_at.reset();
    connection.restore_retrying = false;
    toast.toast.reset();
    toast.waiting.clear();
    ++toast.shown;
    auth = {};
    verify = {};
    friends = {};
    profile = {};
    reset_conversations_for_sign_out(conversations);
    search = {};
    reset_calls_for_sign_out(calls);
    navigation = {};
    servers = {};
    voice = {};
    std::string report_filter = std::move(admin.admin_report_filter);  // a console preference
    admin = {};
    admin.admin_report_filter = std::move(report_filter);
    // The next account must never see this one's bots, not even until its own list comes; a
    // list fetch still under way answers to a number no longer asked for.
    const auto bots_asked = bots.list_asked;
    bots = {};
    bots.list_asked = bots_asked + 1;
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

}  // namespace quorvane
