#include "state/update/privacy.hpp"


#include "records/rules/setting_cycles.hpp"

namespace quorvane::update {

namespace {

Notice error_notice(std::string text) { return Notice{std::move(text), true}; }

}  // namespace

Effect set_privacy_flag(AppState& state, int flag) {
    auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    auto& a = *c.session;
    job::SetPrivacyFlag task{c.client, a.token, {}, false};
    // The page shows the new value before the backend answers.
    switch (flag) {
        case 1: task.key = "hideOnlineStatus", task.value = a.hide_online_status = !a.hide_online_status; break;
        case 2: task.key = "friendsOnlyDms", task.value = a.friends_only_dms = !a.friends_only_dms; break;
        case 3: task.key = "discoverable", task.value = a.discoverable = !a.discoverable; break;
        default:
            a.friend_request_privacy = api::next_request_privacy(a.friend_request_privacy);
            task.key = "friendRequestPrivacy";
            task.value = a.friend_request_privacy;
    }
    return Effect::task(PrefsJob{std::move(task)});
}

Effect privacy_flags_set(AppState& state, msg::PrivacyFlagsSet m) {
    if (m.error) {
        state.user_settings.settings_notice = error_notice(std::move(*m.error));
    } else {
        state.set_toast("Privacy updated");
    }
    return Effect::none();
}

Effect toggle_store_chat_history(AppState& state) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    return Effect::task(PrefsJob{job::SetStoreChatHistory{c.client, c.session->token, !c.session->store_chat_history}});
}

Effect store_chat_history_set(AppState& state, msg::StoreChatHistorySet m) {
    if (!m.result) {
        state.user_settings.settings_notice = error_notice(std::move(m.result.error()));
        return Effect::none();
    }
    if (state.connection.session) state.connection.session->store_chat_history = *m.result;
    state.set_toast(*m.result ? "Chat history storage: ON" : "Chat history storage: OFF (ephemeral)");
    return Effect::none();
}

Effect sign_out_other_sessions(AppState& state) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    return Effect::task(PrefsJob{job::SignOutOtherSessions{c.client, c.session->token}});
}

Effect other_sessions_signed_out(AppState& state, msg::OtherSessionsSignedOut m) {
    if (!m.result) {
        state.user_settings.settings_notice = error_notice(std::move(m.result.error()));
        return Effect::none();
    }
    state.set_toast("Signed out " + std::to_string(*m.result) + " other session(s)");
    return Effect::none();
}

}  // namespace quorvane::update
