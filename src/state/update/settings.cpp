// Settings: the message list of the area, and the password section of the user settings window.
#include "state/jobs/settings.hpp"
#include "state/msg/settings.hpp"
#include "state/update/settings_area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

// The second field marks an error; progress and success notices pass false.
Notice error_notice(std::string text) { return Notice{std::move(text), true}; }

// The first failing rule, in the order the user reads them.
std::optional<std::string> password_rule(const UserSettingsState& u) {
    if (u.current_password_input.empty()) return "Enter your current password";
    // Counts Unicode scalar values, not bytes: five "é" take ten bytes in UTF-8 but count as 5 and
    // are refused.
    if (text::scalar_count(u.new_password_input) < 6) return "New password must be at least 6 characters";
    // Comes after the length rule, so "abc" confirmed as "abd" is reported as too short and not as
    // a mismatch.
    if (u.new_password_input != u.confirm_password_input) return "Passwords don't match";
    if (u.new_password_input == u.current_password_input) return "New password must be different from the current one";
    return std::nullopt;
}

// Checks the typed passwords and starts the request. The answer arrives later as a PasswordChanged
// message and is handled by password_changed.
Effect change_password(AppState& state) {
    // Must stay first, since the session is dereferenced below to get its token. When no call can
    // be made, nothing changes, not even the notice.
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    auto& u = state.user_settings;
    if (auto broken = password_rule(u)) {
        // A broken rule is shown in the section's own notice and no request starts; the inputs
        // stay as typed so they can be corrected.
        u.password_notice = error_notice(std::move(*broken));
        return Effect::none();
    }
    // Replaces any earlier error while the request runs; password_changed then puts the outcome in
    // its place.
    u.password_notice = Notice{"Changing password\u2026", false};
    auto call = job::session_call(SettingsTask::ChangePassword, c.client, c.session->token);
    // Both passwords go out exactly as typed, without trimming, and stay in the inputs until the
    // backend has accepted the change.
    job::with(call, "currentPassword", u.current_password_input);
    job::with(call, "newPassword", u.new_password_input);
    return Effect::task(SettingsJob{std::move(call)});
}

Effect password_changed(AppState& state, msg::PasswordChanged m) {
    auto& u = state.user_settings;
    if (m.error) {
        // The text is left empty: the cause and the backend's error travel in the third field, and
        // the notice still counts as an error.
        u.password_notice = Notice{{}, true, SettingsFailure{SettingsCause::PasswordFailed, std::move(*m.error)}};
        return Effect::none();
    }
    // Cleared only on success. After a failure the three inputs keep their text, so the user can
    // mend one and try again.
    u.current_password_input.clear();
    u.new_password_input.clear();
    u.confirm_password_input.clear();
    u.password_notice = Notice{"Password changed", false};
    state.set_toast(ToastCause::PasswordChanged);
    return Effect::none();
}

}  // namespace

// Sends each message of the area to its handler. Text inputs are stored right here, the password
// section is handled above, and the rest goes to the functions of settings_area.hpp.
Effect reduce_settings(AppState& state, SettingsMsg msg) {
    struct SettingsHandlers {
        AppState& s;
        // Only the first member is given when the struct is built; this one and the next are
        // references made from it. Members are initialised in declaration order, so the AppState
        // must stay declared first.
        UserSettingsState& u = s.user_settings;
        SettingsWindowState& w = s.settings_window;
        // The numbers in the message names stand for fields: 1 is the current password, 2 the new
        // one and 3 its confirmation.
        Effect operator()(msg::AccountInput1Changed& m) { return set(u.current_password_input, m.text); }
        Effect operator()(msg::AccountInput2Changed& m) { return set(u.new_password_input, m.text); }
        Effect operator()(msg::AccountInput3Changed& m) { return set(u.confirm_password_input, m.text); }
        Effect operator()(msg::ChangePassword&) { return change_password(s); }
        Effect operator()(msg::PasswordChanged& m) { return password_changed(s, std::move(m)); }
        Effect operator()(msg::OpenUserSettings&) { return open_user_settings(s); }
        Effect operator()(msg::CloseUserSettings&) { return close_user_settings(s); }
        Effect operator()(msg::SetUserSettingsTab& m) { return set_user_settings_tab(s, m.tab); }
        // Here the numbers run 1 for display name, 2 for status, 3 for bio and 4 for colour.
        Effect operator()(msg::ProfileInput1Changed& m) { return set(w.profile_display_name_input, m.text); }
        Effect operator()(msg::ProfileInput2Changed& m) { return set(w.profile_status_input, m.text); }
        Effect operator()(msg::ProfileInput3Changed& m) { return set(w.profile_bio_input, m.text); }
        Effect operator()(msg::ProfileInput4Changed& m) { return set(w.profile_color_input, m.text); }
        Effect operator()(msg::SaveProfile&) { return save_profile(s); }
        Effect operator()(msg::ProfileSaved& m) { return profile_saved(s, std::move(m)); }
        Effect operator()(msg::PickAvatarImage&) { return pick_avatar_image(s); }
        Effect operator()(msg::AvatarImagePicked& m) { return avatar_image_picked(s, std::move(m)); }
        Effect operator()(msg::AvatarImageSet& m) { return avatar_image_set(s, std::move(m)); }
        Effect operator()(msg::RemoveAvatarImage&) { return remove_avatar_image(s); }
        Effect operator()(msg::AvatarImageRemoved& m) { return avatar_image_removed(s, std::move(m)); }
        Effect operator()(msg::VoiceSettingInput1Changed& m) { return set_input_device(s, std::move(m.device)); }
        Effect operator()(msg::VoiceSettingInput2Changed& m) { return set_output_device(s, std::move(m.device)); }
        Effect operator()(msg::AudioDevicesListed& m) { return audio_devices_listed(s, std::move(m)); }
        Effect operator()(msg::SetNoiseGate& m) { return set_noise_gate(s, m.value); }
        Effect operator()(msg::SetUiScale& m) { return set_ui_scale(s, m.value); }
        // Four messages share one function and are told apart only by the number passed, so a
        // number changed here must change in set_privacy_flag too.
        Effect operator()(msg::ToggleHideOnlineStatus&) { return set_privacy_flag(s, 1); }
        Effect operator()(msg::ToggleFriendsOnlyDms&) { return set_privacy_flag(s, 2); }
        Effect operator()(msg::ToggleDiscoverable&) { return set_privacy_flag(s, 3); }
        Effect operator()(msg::StepFriendRequestPrivacy&) { return set_privacy_flag(s, 4); }
        Effect operator()(msg::PrivacyFlagsSet& m) { return privacy_flags_set(s, std::move(m)); }
        Effect operator()(msg::ToggleStoreChatHistory&) { return toggle_store_chat_history(s); }
        Effect operator()(msg::StoreChatHistorySet& m) { return store_chat_history_set(s, std::move(m)); }
        Effect operator()(msg::ToggleActivitySharing&) { return toggle_activity_sharing(s); }
        Effect operator()(msg::ToggleE2eePadding&) { return toggle_message_padding(s); }
        Effect operator()(msg::SignOutOtherSessions&) { return sign_out_other_sessions(s); }
        Effect operator()(msg::OtherSessionsSignedOut& m) { return other_sessions_signed_out(s, std::move(m)); }
        Effect operator()(msg::SetSidebarSection& m) { return set_sidebar_section(s, m.section); }
        Effect operator()(msg::SetChannelType& m) { return set_channel_type(s, m.type); }
        Effect operator()(msg::ToggleChannelType&) { return toggle_channel_type(s); }
        Effect operator()(msg::ToggleConversationStore&) { return toggle_conversation_store(s); }
        Effect operator()(msg::ConversationStoreSet& m) { return conversation_store_set(s, std::move(m)); }
        // Moves the text out of the message, which is why the handlers take messages by non-const
        // reference. The message's text must not be read afterwards.
        static Effect set(std::string& field, std::string& text) {
            field = std::move(text);
            return Effect::none();
        }
    };
    return std::visit(SettingsHandlers{state}, msg);
}

}  // namespace quorvane::update
