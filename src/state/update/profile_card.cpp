#include "state/update/profile_card.hpp"

#include <optional>
#include <string_view>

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

//! What a list row the client holds says of a person.
struct Glimpse {
    std::string_view username, display_name, avatar_color, avatar_image_url, status_message, presence;
};

// A stranger is in no friend list the card is composed from: the search results, suggestions
// and requests the user opened the card from name them.
std::optional<Glimpse> glimpse_of(const FriendsState& f, std::string_view user_id) {
    for (const auto& r : f.people_results)
        if (r.user_id == user_id)
            return Glimpse{r.username, r.display_name, r.avatar_color, r.avatar_image_url, r.status_message, r.presence};
    for (const auto& r : f.suggestions)
        if (r.user_id == user_id)
            return Glimpse{r.username, r.display_name, r.avatar_color, r.avatar_image_url, r.status_message, r.presence};
    for (const auto& r : f.incoming_requests)
        if (r.from_user_id == user_id)
            return Glimpse{r.from_username,     r.from_display_name,      r.from_avatar_color,
                           r.from_avatar_image_url, r.from_status_message, r.presence};
    for (const auto& r : f.outgoing_requests)
        if (r.to_user_id == user_id)
            return Glimpse{r.to_username, r.to_display_name, r.to_avatar_color, r.to_avatar_image_url, {}, {}};
    return std::nullopt;
}

void fill_if_empty(std::string& field, std::string_view known) {
    if (field.empty()) field = known;
}

void fill_stranger(const AppState& state, api::UserProfile& p) {
    if (p.relation == "self" || p.is_friend) return;
    const auto known = glimpse_of(state.friends, p.user_id);
    if (!known) return;
    fill_if_empty(p.username, known->username);
    fill_if_empty(p.display_name, known->display_name);
    fill_if_empty(p.avatar_color, known->avatar_color);
    fill_if_empty(p.avatar_image_url, known->avatar_image_url);
    fill_if_empty(p.status_message, known->status_message);
    // The presence look-up's answer stands; without one the row's presence is all there is.
    if (p.last_seen_at == 0 && p.presence == "offline" && !known->presence.empty()) p.presence = known->presence;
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
    fill_stranger(state, profile);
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
