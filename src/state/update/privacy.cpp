// Privacy: the account's four switches, history storage for the account, the local switches
// for activity sharing and message padding, and the sign-out of the other sessions.
#include "records/rules/setting_cycles.hpp"
#include "state/conversation_opening.hpp"
#include "state/failure_lines.hpp"
#include "state/jobs/settings.hpp"
#include "state/msg/admin.hpp"
#include "state/msg/settings.hpp"
#include "state/update/admin_area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/settings_area.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

Notice privacy_error_notice(SettingsCause cause, client::Failure failure) {
    return Notice{{}, true, SettingsFailure{cause, std::move(failure)}};
}

// The three flag switches by number; 4 is the friend-request text.
bool* flag_of(api::OwnUser& account, std::uint8_t flag) {
    switch (flag) {
        case 1: return &account.hide_online_status;
        case 2: return &account.friends_only_dms;
        case 3: return &account.discoverable;
        default: return nullptr;
    }
}

// Puts the switch back when it still shows what the failed request sent: a later click that
// succeeded is not undone.
void undo(api::OwnUser& account, const msg::PrivacyChange& c) {
    if (bool* flag = flag_of(account, c.flag)) {
        if (*flag == c.sent) *flag = c.previous;
    } else if (c.flag == 4 && account.friend_request_privacy == c.sent_text) {
        account.friend_request_privacy = c.previous_text;
    }
}

}  // namespace

Effect set_privacy_flag(AppState& s, std::uint8_t flag) {
    if (!can_call(s)) return Effect::none();
    auto& account = *s.connection.session;
    msg::PrivacyChange change;
    change.flag = flag;
    if (bool* value = flag_of(account, flag)) {
        change.previous = *value;
        change.sent = !*value;
        *value = change.sent;  // the page shows the new state before the backend answers
    } else {
        change.previous_text = account.friend_request_privacy;
        change.sent_text = api::next_request_privacy(account.friend_request_privacy);
        account.friend_request_privacy = change.sent_text;
    }
    return Effect::task(SettingsJob{job::SetPrivacyFlag{s.connection.client, account.token, std::move(change)}});
}

Effect privacy_flags_set(AppState& s, msg::PrivacyFlagsSet m) {
    if (!m.error) {
        s.set_toast(ToastCause::PrivacyUpdated);
        return Effect::none();
    }
    if (m.change && s.connection.session) undo(*s.connection.session, *m.change);
    const auto cause = m.change ? SettingsCause::PrivacyFailed : SettingsCause::PresenceFailed;
    s.settings_window.privacy_notice = privacy_error_notice(cause, std::move(*m.error));
    return Effect::none();
}

Effect toggle_store_chat_history(AppState& s) {
    if (!can_call(s)) return Effect::none();
    const auto& account = *s.connection.session;
    auto call = job::session_call(SettingsTask::SetStoreChatHistory, s.connection.client, account.token);
    call.flag = !account.store_chat_history;
    job::with(call, "store", call.flag);
    return Effect::task(SettingsJob{std::move(call)});
}

Effect store_chat_history_set(AppState& s, msg::StoreChatHistorySet m) {
    if (!m.result) {
        s.settings_window.privacy_notice = privacy_error_notice(SettingsCause::HistoryFailed, std::move(m.result.error()));
        return Effect::none();
    }
    if (auto& account = s.connection.session) account->store_chat_history = *m.result;
    s.set_toast(*m.result ? ToastCause::HistoryStorageOn : ToastCause::HistoryStorageOff);
    return Effect::none();
}

Effect toggle_activity_sharing(AppState& s) {
    auto& settings = s.settings;
    settings.share_activity = !settings.share_activity;
    if (!settings.share_activity) s.activity = {};  // the own card stops showing it at once
    s.set_toast(settings.share_activity ? ToastCause::ActivitySharingOn : ToastCause::ActivitySharingOff);
    return s.persist_settings();
}

Effect toggle_message_padding(AppState& s) {
    auto& settings = s.settings;
    settings.e2ee_pad_messages = !settings.e2ee_pad_messages;
    s.set_toast(settings.e2ee_pad_messages ? ToastCause::PaddingOn : ToastCause::PaddingOff);
    return s.persist_settings();
}

Effect sign_out_other_sessions(AppState& s) {
    if (!can_call(s)) return Effect::none();
    return Effect::task(SettingsJob{
        job::session_call(SettingsTask::SignOutOtherSessions, s.connection.client, s.connection.session->token)});
}

Effect other_sessions_signed_out(AppState& s, msg::OtherSessionsSignedOut m) {
    if (!m.result) {
        s.settings_window.privacy_notice = privacy_error_notice(SettingsCause::SessionsFailed, std::move(m.result.error()));
        return Effect::none();
    }
    s.set_toast(counted_toast(ToastCause::SessionsSignedOut, static_cast<std::uint64_t>(*m.result)));
    return Effect::none();
}

Effect set_sidebar_section(AppState& s, std::uint8_t section) {
    // The friends page opening reads the suggestions again (their subscription follows the count).
    if (section == SectionFriends && s.navigation.section != SectionFriends) ++s.friends.friends_page_openings;
    s.navigation.section = section;
    if (section != SectionFriends) s.friends.friends_filter.clear();
    if (section != SectionAdmin) s.admin.admin_user_search.clear();
    // Back on the open conversation's side, what came while it was hidden is read now.
    if (section != SectionAdmin) return mark_shown_conversation_read(s);
    return Effect::batch({emit_message(AdminMsg{msg::LoadAdminStats{}}), emit_message(AdminMsg{msg::LoadReports{}})});
}

Effect set_channel_type(AppState& s, std::uint8_t type) {
    auto& sv = s.servers;
    sv.new_channel_voice = type == 1;
    if (type == 0) sv.new_channel_name = util::slugify(sv.new_channel_name);
    return Effect::none();
}

Effect toggle_channel_type(AppState& s) {
    auto& sv = s.servers;
    const bool was_voice = sv.new_channel_voice;
    sv.new_channel_voice = !was_voice;
    if (was_voice) sv.new_channel_name = util::slugify(sv.new_channel_name);  // now a text channel
    return Effect::none();
}

Effect toggle_conversation_store(AppState& s) {
    const auto& id = s.conversations.selected_conversation_id;
    if (!can_call(s) || !id) return Effect::none();
    auto call = job::session_call(SettingsTask::SetConversationStore, s.connection.client, s.connection.session->token);
    call.flag = !s.conversations.conversation_store;
    job::with(call, "conversationId", *id);
    job::with(call, "store", call.flag);
    return Effect::task(SettingsJob{std::move(call)});
}

Effect conversation_store_set(AppState& s, msg::ConversationStoreSet m) {
    if (!m.result) {
        // The switch stays as it was: the backend did not take the change.
        s.conversations.chat_line = ChatLine{ChatCause::HistorySettingFailed, status::failure_detail(m.result.error())};
        return Effect::none();
    }
    s.conversations.conversation_store = *m.result;
    s.set_toast(*m.result ? ToastCause::ChatHistoryOn : ToastCause::ChatHistoryOff);
    // The backend may weigh the chat's own rule against the account's: show what it stores.
    return conversation_store_effect(s);
}

}  // namespace quorvane::update
