// Settings: the password section of the user settings window.
#include "records/value/convex_parse.hpp"
#include "state/update/privacy.hpp"
#include "state/update/reduce.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

Notice error_notice(std::string text) { return Notice{std::move(text), true}; }

// The first failing rule, in the order the user reads them.
std::optional<std::string> password_rule(const UserSettingsState& u) {
    if (u.current_password_input.empty()) return "Enter your current password";
    if (text::scalar_count(u.new_password_input) < 6) return "New password must be at least 6 characters";
    if (u.new_password_input != u.confirm_password_input) return "Passwords don't match";
    if (u.new_password_input == u.current_password_input) return "New password must be different from the current one";
    return std::nullopt;
}

Effect change_password(AppState& state) {
    const auto& c = state.connection;
    if (!c.client || !c.session) return Effect::none();
    auto& u = state.user_settings;
    if (auto broken = password_rule(u)) {
        u.password_notice = error_notice(std::move(*broken));
        return Effect::none();
    }
    u.password_notice = Notice{"Changing password\u2026", false};
    return Effect::task(
        SettingsJob{job::ChangePassword{c.client, c.session->token, u.current_password_input, u.new_password_input}});
}

Effect password_changed(AppState& state, msg::PasswordChanged m) {
    auto& u = state.user_settings;
    if (m.error) {
        u.password_notice = error_notice(convex_parse::clean_error(*m.error));
        return Effect::none();
    }
    u.current_password_input.clear();
    u.new_password_input.clear();
    u.confirm_password_input.clear();
    u.password_notice = Notice{"Password changed", false};
    state.set_toast("Password changed");
    return Effect::none();
}

}  // namespace

Effect reduce_settings(AppState& state, SettingsMsg msg) {
    struct Handlers {
        AppState& s;
        UserSettingsState& u = s.user_settings;
        Effect operator()(msg::AccountInput1Changed& m) { return set(u.current_password_input, m.text); }
        Effect operator()(msg::AccountInput2Changed& m) { return set(u.new_password_input, m.text); }
        Effect operator()(msg::AccountInput3Changed& m) { return set(u.confirm_password_input, m.text); }
        Effect operator()(msg::ChangePassword&) { return change_password(s); }
        Effect operator()(msg::PasswordChanged& m) { return password_changed(s, std::move(m)); }
        Effect operator()(msg::PrivacyFlagsSet& m) { return privacy_flags_set(s, std::move(m)); }
        Effect operator()(msg::SetPrivacyFlag1&) { return set_privacy_flag(s, 1); }
        Effect operator()(msg::SetPrivacyFlag2&) { return set_privacy_flag(s, 2); }
        Effect operator()(msg::SetPrivacyFlag3&) { return set_privacy_flag(s, 3); }
        Effect operator()(msg::SetPrivacyFlag4&) { return set_privacy_flag(s, 4); }
        Effect operator()(msg::ToggleStoreChatHistory&) { return toggle_store_chat_history(s); }
        Effect operator()(msg::StoreChatHistorySet& m) { return store_chat_history_set(s, std::move(m)); }
        Effect operator()(msg::SignOutOtherSessions&) { return sign_out_other_sessions(s); }
        Effect operator()(msg::OtherSessionsSignedOut& m) { return other_sessions_signed_out(s, std::move(m)); }
        static Effect set(std::string& field, std::string& text) {
            field = std::move(text);
            return Effect::none();
        }
    };
    return std::visit(Handlers{state}, msg);
}

}  // namespace quorvane::update
