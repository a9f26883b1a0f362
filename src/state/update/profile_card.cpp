#include "state/update/profile_card.hpp"

#include "state/image_effects.hpp"
#include "state/jobs/friends.hpp"
#include "state/msg/friends.hpp"
#include "state/update/area.hpp"

namespace quorvane::update {

namespace {

// On the own card the client knows better than the backend: the activity detected here, the
// account's banner and the presence the user chose.
void apply_own_overrides(const AppState& state, api::UserProfile& p) {
    const auto& session = state.connection.session;
    if (!session || p.user_id != session->user_id) return;
    if (state.settings.share_activity && !state.activity.name.empty()) {
        p.activity = state.activity.name;
        p.activity_icon = state.activity.icon;
    }
    if (!session->profile_banner_url.empty() && p.profile_banner_url.empty()) {
        p.profile_banner_url = session->profile_banner_url;
    }
    if (!session->presence_status.empty()) p.presence = session->presence_status;
}

}  // namespace

Effect open_profile(AppState& state, msg::OpenProfile m) {
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    state.profile = {};
    state.profile.profile_requested = m.user_id;
    state.settings_window.user_settings_open = false;
    auto call = job::session_call(FriendTask::GetProfile, c.client, c.session->token);
    call.target_id = m.user_id;
    job::with(call, "userId", std::move(m.user_id));
    return Effect::task(FriendsJob{std::move(call)});
}

// Only the profile asked for last is shown, and only while its card is open: one that comes
// after the card was closed, or after another was asked for, opens nothing.
Effect profile_loaded(AppState& state, msg::DataVariant m) {
    // A load that was under way at sign-out must not open a card for whoever signs in next.
    if (!state.connection.session) return Effect::none();
    if (state.profile.profile_requested != m.user_id) return Effect::none();
    if (!m.result) {
        state.profile.profile_error = std::move(m.result.error());
        return Effect::none();
    }
    api::UserProfile profile = std::move(*m.result);
    apply_own_overrides(state, profile);
    const std::string avatar = profile.avatar_image_url;
    const std::string banner = profile.profile_banner_url;
    state.profile.profile_card = std::move(profile);
    return fetch_profile_images(state, avatar, banner);
}

Effect close_profile(AppState& state) {
    state.profile = {};
    return Effect::none();
}

}  // namespace quorvane::update
