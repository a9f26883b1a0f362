// The user settings window: opening and closing, pages, the profile editor, the avatar, and
// the voice and appearance settings that are saved to "settings.json" at once.
#include <algorithm>

#include "state/conversation_ops.hpp"
#include "state/jobs/settings.hpp"
#include "state/msg/admin.hpp"
#include "state/msg/picked_image.hpp"
#include "state/msg/settings.hpp"
#include "state/update/admin_area.hpp"
#include "state/update/settings_area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

// Pages are counted from 0 and the window opens on 0; choosing this one makes
// set_user_settings_tab fetch the user's bots again.
constexpr std::uint8_t kBotsPage = 3;

Notice user_settings_error_notice(std::string text) { return Notice{std::move(text), true}; }
// The text stays empty: the notice carries the cause and the failure itself instead of words. The
// true marks it as an error, as in the helper above.
Notice failed_notice(SettingsCause cause, client::Failure failure) {
    return Notice{{}, true, SettingsFailure{cause, std::move(failure)}};
}
Effect reload_bots() { return emit_message(AdminMsg{msg::LoadMyBots{}}); }

}  // namespace

// The session's values are copied into the editor's own fields, so typing changes nothing of the
// account until profile_saved applies an answer. Notices left from an earlier opening are cleared.
// Without a session the profile fields keep what they held.
Effect open_user_settings(AppState& s) {
    auto& w = s.settings_window;
    if (const auto& account = s.connection.session) {
        w.profile_display_name_input = account->display_name;
        w.profile_status_input = account->status_message;
        w.profile_bio_input = account->bio;
        // An account with no colour gets this one in the field, so a later save sends it even when
        // the user never touched the colour.
        w.profile_color_input = account->avatar_color.empty() ? "#3FB36B" : account->avatar_color;
    }
    w.settings_notice.reset();
    w.privacy_notice.reset();
    auto& u = s.user_settings;
    u.password_notice.reset();
    // Passwords typed in an earlier opening do not come back with the window.
    u.current_password_input.clear();
    u.new_password_input.clear();
    u.confirm_password_input.clear();
    // The UI thread keeps these lists; taking them never waits on it.
    w.input_devices = s.desktop ? s.desktop->audio_inputs() : std::vector<platform::AudioDeviceInfo>{};
    // With no desktop both lists become empty rather than keeping the last opening's devices.
    w.output_devices = s.desktop ? s.desktop->audio_outputs() : std::vector<platform::AudioDeviceInfo>{};
    w.user_settings_open = true;
    w.user_settings_tab = 0;
    s.bots.bots_notice.reset();
    // The bots are asked for already here, although page 0 is the one that shows first.
    return reload_bots();
}

// A save or an upload under way goes on after this, and its answer still updates the session:
// those handlers do not look at user_settings_open.
Effect close_user_settings(AppState& s) {
    s.settings_window.user_settings_open = false;
    // A bot token is shown once: it does not outlive the window it was shown in.
    s.bots.new_bot_token.reset();
    return Effect::none();
}

Effect set_user_settings_tab(AppState& s, std::uint8_t tab) {
    s.settings_window.user_settings_tab = tab;
    return tab == kBotsPage ? reload_bots() : Effect::none();
}

Effect save_profile(AppState& s) {
    auto& w = s.settings_window;
    // One save at a time: the answer applies what that save sent.
    if (!can_call(s) || w.profile_saving) return Effect::none();
    // Trimmed copies are sent while the fields keep the text as typed. Trimming comes before the
    // check below, so a name of spaces alone counts as empty. The colour is sent as it stands.
    ProfileTexts texts{std::string(text::trim(w.profile_display_name_input)),
                       std::string(text::trim(w.profile_status_input)), std::string(text::trim(w.profile_bio_input)),
                       w.profile_color_input};
    if (texts.display_name.empty()) {
        w.settings_notice = user_settings_error_notice("Display name can't be empty");
        return Effect::none();
    }
    auto call = job::session_call(SettingsTask::UpdateProfile, s.connection.client, s.connection.session->token);
    job::with(call, "displayName", std::move(texts.display_name));
    job::with(call, "statusMessage", std::move(texts.status_message));
    job::with(call, "bio", std::move(texts.bio));
    job::with(call, "avatarColor", std::move(texts.avatar_color));
    // Raised only after the name check: raised earlier, a refused name would leave it up with no
    // answer coming to lower it, and no later save would start.
    w.profile_saving = true;
    return Effect::task(SettingsJob{std::move(call)});
}

Effect profile_saved(AppState& s, msg::ProfileSaved m) {
    auto& w = s.settings_window;
    w.profile_saving = false;
    if (m.error) {
        w.settings_notice = failed_notice(SettingsCause::ProfileFailed, std::move(*m.error));
        return Effect::none();
    }
    // What was sent is what the backend stored; later typing in the fields is not.
    if (auto& account = s.connection.session) {
        account->display_name = std::move(m.sent.display_name);
        account->status_message = std::move(m.sent.status_message);
        account->bio = std::move(m.sent.bio);
        account->avatar_color = std::move(m.sent.avatar_color);
    }
    w.settings_notice = Notice{"Profile saved", false};
    follow_author_names(s, s.conversations.messages);
    return Effect::none();
}

// avatar_busy covers the whole way from the picker to the end of the upload, and a second pick in
// that time does nothing. Each ending has to lower it: avatar_image_picked when nothing gets
// uploaded, avatar_image_set when the upload has answered.
Effect pick_avatar_image(AppState& s) {
    auto& w = s.settings_window;
    if (w.avatar_busy) return Effect::none();
    w.avatar_busy = true;
    w.settings_notice.reset();
    return Effect::task(SettingsJob{job::PickAvatarImage{s.desktop}});
}

Effect avatar_image_picked(AppState& s, msg::AvatarImagePicked m) {
    auto& w = s.settings_window;
    switch (m.image.kind) {
        case PickedImage::Kind::Cancelled: w.avatar_busy = false; return Effect::none();
        case PickedImage::Kind::TooLarge:
            w.avatar_busy = false;
            w.settings_notice = user_settings_error_notice("Image must be smaller than 2MB");
            return Effect::none();
        case PickedImage::Kind::Picked: break;
    }
    // The session may have ended while the picker was open, so the connection is checked again
    // before its client is used.
    if (!can_call(s)) {
        w.avatar_busy = false;
        return Effect::none();
    }
    w.settings_notice = Notice{"Uploading...", false};
    return Effect::task(SettingsJob{job::SetAvatarImage{s.connection.client, std::move(m.image)}});
}

Effect avatar_image_set(AppState& s, msg::AvatarImageSet m) {
    auto& w = s.settings_window;
    w.avatar_busy = false;
    if (!m.result) {
        AvatarFailure& failed = m.result.error();
        // Braces evaluate from left to right, so failed.failure is copied before failed itself is
        // moved from; the order of these two matters.
        w.settings_notice = Notice{{}, true, SettingsFailure{SettingsCause::AvatarFailed, failed.failure, std::move(failed)}};
        return Effect::none();
    }
    w.settings_notice = Notice{"Photo updated", false};
    auto& photo = *m.result;
    // The photo shows at once from the bytes just sent; one uploaded again under the same
    // address replaces the old.
    if (!photo.url.empty() && !photo.bytes.empty()) s.images.image_cache[photo.url] = share_bytes(std::move(photo.bytes));
    // The address is moved only now, after the cache has used it as a key. An answer without bytes
    // skips the cache but still sets the address.
    if (auto& account = s.connection.session) account->avatar_image_url = std::move(photo.url);
    return Effect::none();
}

// Nothing changes locally before the answer: avatar_image_removed clears the address, so a failed
// removal leaves the photo as it was.
Effect remove_avatar_image(AppState& s) {
    if (!can_call(s)) return Effect::none();
    const auto& c = s.connection;
    return Effect::task(SettingsJob{job::session_call(SettingsTask::RemoveAvatarImage, c.client, c.session->token)});
}

Effect avatar_image_removed(AppState& s, msg::AvatarImageRemoved m) {
    auto& w = s.settings_window;
    if (m.error) {
        w.settings_notice = failed_notice(SettingsCause::AvatarRemoveFailed, std::move(*m.error));
        return Effect::none();
    }
    if (auto& account = s.connection.session) account->avatar_image_url.clear();
    w.settings_notice = Notice{"Photo removed", false};
    return Effect::none();
}

Effect set_input_device(AppState& s, std::string device) {
    // An empty name is stored as no choice at all (nullopt), not as a device with an empty name.
    s.settings.input_device = device.empty() ? std::nullopt : std::optional(std::move(device));
    return s.persist_settings();
}

Effect audio_devices_listed(AppState& s, msg::AudioDevicesListed m) {
    // A late reading of a window closed since is dropped: the next opening lists afresh.
    if (!s.settings_window.user_settings_open) return Effect::none();
    s.settings_window.input_devices = std::move(m.inputs);
    s.settings_window.output_devices = std::move(m.outputs);
    return Effect::none();
}

Effect set_output_device(AppState& s, std::string device) {
    s.settings.output_device = device.empty() ? std::nullopt : std::optional(std::move(device));
    return s.persist_settings();
}

Effect set_noise_gate(AppState& s, float value) {
    // The value is written into the object the pointer names, not into a new one, so other holders
    // of that pointer see it too.
    s.settings.noise_gate->store(value);
    return s.persist_settings();
}

Effect set_ui_scale(AppState& s, float value) {
    // Not-a-number fails every comparison: it takes the smallest scale rather than none.
    s.settings.ui_scale = value >= 0.8f ? std::min(value, 1.4f) : 0.8f;
    return s.persist_settings();
}

}  // namespace quorvane::update
