#include "tasks/run_job.hpp"

#include "tasks/admin_tasks.hpp"
#include "platform/desktop_notification.hpp"
#include "tasks/app_effects.hpp"
#include "tasks/auth_tasks.hpp"
#include "tasks/conversation_tasks.hpp"
#include "tasks/crypto_effects.hpp"
#include "tasks/picker_tasks.hpp"
#include "tasks/settings_tasks.hpp"
#include "tasks/message_tasks.hpp"
#include "tasks/friend_tasks.hpp"
#include "tasks/prefs_tasks.hpp"
#include "tasks/server_tasks.hpp"
#include "tasks/session_store.hpp"
#include "tasks/store_tasks.hpp"
#include "tasks/update_tasks.hpp"
#include "tasks/voice_note_tasks.hpp"

namespace quorvane::tasks {

namespace {

runtime::Task<StateMsg> emit(StateMsg msg) { co_return msg; }

runtime::Task<StateMsg> run(job::Emit job) { return emit(std::move(job.msg)); }
runtime::Task<StateMsg> run(job::Connect job) { return session_store::connect(std::move(job.api_url)); }
runtime::Task<StateMsg> run(job::SignIn j) {
    return task_auth_sign_in(std::move(j.client), std::move(j.function), std::move(j.args));
}
runtime::Task<StateMsg> run(job::LoadCurrentUser j) { return task_auth_me(std::move(j.client), std::move(j.token)); }
runtime::Task<StateMsg> run(job::SignOut j) { return task_auth_sign_out(std::move(j.client), std::move(j.token)); }
runtime::Task<StateMsg> run(job::TouchSession j) {
    return task_prefs_touch_session(std::move(j.client), std::move(j.token), std::move(j.device_label));
}
runtime::Task<StateMsg> run(job::RequestPasswordReset j) {
    return task_auth_request_password_reset(std::move(j.client), std::move(j.email));
}
runtime::Task<StateMsg> run(job::ResetPasswordWithCode j) {
    return task_auth_reset_password_with_code(std::move(j.client), std::move(j.email), std::move(j.code),
                                              std::move(j.new_password));
}
runtime::Task<StateMsg> run(job::RequestEmailVerification j) {
    return task_email_request_email_verification(std::move(j.client), std::move(j.token), std::move(j.email));
}
runtime::Task<StateMsg> run(job::ChangePassword j) {
    return task_auth_change_password(std::move(j.client), std::move(j.token), std::move(j.current_password),
                                     std::move(j.new_password));
}
runtime::Task<StateMsg> run(job::VerifyEmailCode j) {
    return task_email_verify_email_code(std::move(j.client), std::move(j.token), std::move(j.code));
}
runtime::Task<StateMsg> run(job::UpdateProfile j) { return task_profile_update_profile(std::move(j)); }
runtime::Task<StateMsg> run(job::PickAvatarImage j) { return task_pick_avatar_image(std::move(j)); }
runtime::Task<StateMsg> run(job::PickAttachmentImage j) { return task_pick_attachment_image(std::move(j)); }
runtime::Task<StateMsg> run(job::SetAvatarImage j) { return task_profile_set_avatar_image(std::move(j)); }
runtime::Task<StateMsg> run(job::RemoveAvatarImage j) { return task_profile_remove_avatar_image(std::move(j)); }
runtime::Task<StateMsg> run(job::SetPrivacyFlag j) { return task_prefs_set_privacy_flags(std::move(j)); }
runtime::Task<StateMsg> run(job::SetStoreChatHistory j) { return task_prefs_set_store_chat_history(std::move(j)); }
runtime::Task<StateMsg> run(job::SignOutOtherSessions j) { return task_prefs_sign_out_other_sessions(std::move(j)); }
runtime::Task<StateMsg> run(job::SetConversationStore j) { return task_prefs_set_conversation_store(std::move(j)); }
runtime::Task<StateMsg> run(job::LoadAdminStats j) { return task_admin_admin_stats(std::move(j)); }
runtime::Task<StateMsg> run(job::LoadAdminUser j) { return task_admin_admin_user_detail(std::move(j)); }
runtime::Task<StateMsg> run(job::SetUserRole j) { return task_admin_set_role(std::move(j)); }
runtime::Task<StateMsg> run(job::SetUserRestriction j) { return task_admin_set_restriction(std::move(j)); }
runtime::Task<StateMsg> run(job::RevokeUserSessions j) { return task_admin_admin_revoke_sessions(std::move(j)); }
runtime::Task<StateMsg> run(job::LoadReports j) { return task_reports_admin_list_reports(std::move(j)); }
runtime::Task<StateMsg> run(job::ResolveReport j) { return task_reports_admin_resolve_report(std::move(j)); }
runtime::Task<StateMsg> run(job::CreateBot j) { return task_bots_create(std::move(j)); }
runtime::Task<StateMsg> run(job::LoadMyBots j) { return task_bots_list_mine(std::move(j)); }
runtime::Task<StateMsg> run(job::InviteBot j) { return task_bots_invite_to_server(std::move(j)); }
runtime::Task<StateMsg> run(job::RegenerateBotToken j) { return task_bots_regenerate_token(std::move(j)); }
runtime::Task<StateMsg> run(job::DestroyBot j) { return task_bots_destroy(std::move(j)); }
runtime::Task<StateMsg> run(job::EnsureGroupKey job) { return ensure_group_key_job(std::move(job)); }

// The local stores: each queues its disk work here, in the order the effect hands the jobs out.
runtime::Task<StateMsg> run(job::LoadSavedSession j) { return task_load_saved_session(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveSession j) { return task_save_session(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveSettings j) { return task_save_settings(std::move(j)); }
runtime::Task<StateMsg> run(job::SavePanelSizes j) { return task_save_panel_sizes(std::move(j)); }
runtime::Task<StateMsg> run(job::UnlockVault j) { return task_unlock_vault(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveGroupKeys j) { return task_save_group_keys(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveVerification j) { return task_save_verification(std::move(j)); }
runtime::Task<StateMsg> run(job::ForgetLocalChat j) { return task_forget_local_chat(std::move(j)); }
runtime::Task<StateMsg> run(job::DecryptDirectPage j) { return task_decrypt_direct_page(std::move(j)); }
runtime::Task<StateMsg> run(job::SealDirectBody j) { return task_seal_direct_body(std::move(j)); }

// The effect builders only ask with a client, so the call always has one to go through.
runtime::Task<StateMsg> run(job::MarkRead job) {
    auto call = effects::mark_read(std::move(job.client), std::move(job.token), std::move(job.conversation_id));
    if (call) co_await std::move(*call);
    co_return StateMsg(ConversationsMsg(msg::MarkReadDone{}));
}
runtime::Task<StateMsg> run(job::SetTyping job) {
    auto call = effects::set_typing(std::move(job.client), std::move(job.token), std::move(job.conversation_id),
                                    job.typing);
    if (call) co_await std::move(*call);
    co_return StateMsg(MessagesMsg(msg::TypingSent{}));
}

runtime::Task<StateMsg> run(job::PublishInvite job) {
    auto call = effects::publish_invite(std::move(job.client), std::move(job.token), std::move(job.peer_user_id),
                                        std::move(job.conversation_id), std::move(job.invite),
                                        static_cast<double>(job.expires_at_ms));
    auto [peer, error] = co_await std::move(call);
    msg::InvitePublished published{std::move(peer), {}};
    if (error) published.result = std::unexpected(std::move(*error));
    co_return StateMsg(PeerMsg(std::move(published)));
}

runtime::Task<StateMsg> run(job::PublishPublicKey job) {
    auto call = effects::publish_public_key(std::move(job.client), std::move(job.token), std::move(job.public_key));
    co_await std::move(call);
    co_return StateMsg(ConnectionMsg(msg::PublicKeyPublished{}));
}

runtime::Task<StateMsg> run(job::GetOrCreateDirect j) { return task_conversations_get_or_create_direct(std::move(j)); }
runtime::Task<StateMsg> run(job::OpenSupportDm j) { return task_conversations_open_support_dm(std::move(j)); }
runtime::Task<StateMsg> run(job::CreateGroup j) { return task_conversations_create_group(std::move(j)); }
runtime::Task<StateMsg> run(job::SendHistoryCopy j) { return task_messages_send(std::move(j)); }
runtime::Task<StateMsg> run(job::SendMessage j) { return task_messages_send_3(std::move(j)); }
runtime::Task<StateMsg> run(job::EditMessage j) { return task_messages_edit(std::move(j)); }
runtime::Task<StateMsg> run(job::RemoveMessage j) { return task_messages_remove(std::move(j)); }
runtime::Task<StateMsg> run(job::PinMessage j) { return task_messages_pin(std::move(j)); }
runtime::Task<StateMsg> run(job::ToggleReaction j) { return task_messages_toggle_reaction(std::move(j)); }
runtime::Task<StateMsg> run(job::ClearConversation j) { return task_messages_clear_conversation(std::move(j)); }
runtime::Task<StateMsg> run(job::CheckSent j) { return task_messages_check_sent(std::move(j)); }
runtime::Task<StateMsg> run(job::ReportMessage j) { return task_reports_report_message(std::move(j)); }
runtime::Task<StateMsg> run(job::SearchMessages j) { return task_messages_search(std::move(j)); }
runtime::Task<StateMsg> run(job::StartVoiceNote j) { return task_blocking_b(std::move(j)); }
runtime::Task<StateMsg> run(job::FinishVoiceNote j) { return task_blocking_a(std::move(j)); }
// Both only queue the request for the window side, so the task never waits on the desktop.
runtime::Task<StateMsg> run(job::Notify j) {
    if (j.sound) platform::play_notification_sound();
    platform::show_desktop_notification(std::move(j.summary), std::move(j.body));
    co_return StateMsg(MessagesMsg(msg::NotificationShown{}));
}

// Friends and people.
runtime::Task<StateMsg> run(job::SearchPeople j) {
    return task_friends_search_people(std::move(j.client), std::move(j.token), std::move(j.query));
}
runtime::Task<StateMsg> run(job::SendFriendRequest j) { return task_friends_send_request(std::move(j)); }
runtime::Task<StateMsg> run(job::RespondFriendRequest j) {
    return task_friends_respond_request(std::move(j.client), std::move(j.token), std::move(j.request_id), j.accept);
}
runtime::Task<StateMsg> run(job::RespondAllIncoming j) {
    return task_friends_respond_all_incoming(std::move(j.client), std::move(j.token), j.accept);
}
runtime::Task<StateMsg> run(job::CancelFriendRequest j) {
    return task_friends_cancel_request(std::move(j.client), std::move(j.token), std::move(j.request_id));
}
runtime::Task<StateMsg> run(job::RemoveFriend j) {
    return task_friends_remove_friend(std::move(j.client), std::move(j.token), std::move(j.friend_user_id));
}
runtime::Task<StateMsg> run(job::BlockUser j) {
    return task_friends_block_user(std::move(j.client), std::move(j.token), std::move(j.user_id));
}
runtime::Task<StateMsg> run(job::UnblockUser j) {
    return task_friends_unblock_user(std::move(j.client), std::move(j.token), std::move(j.user_id));
}
runtime::Task<StateMsg> run(job::ToggleFavorite j) {
    return task_friends_toggle_favorite(std::move(j.client), std::move(j.token), std::move(j.friend_user_id));
}
runtime::Task<StateMsg> run(job::EnsureDirectConversation j) {
    return task_conversations_get_or_create_direct_2(std::move(j.client), std::move(j.token),
                                                     std::move(j.friend_user_id));
}
runtime::Task<StateMsg> run(job::GetProfile j) {
    return task_profile_get_profile(std::move(j.client), std::move(j.token), std::move(j.user_id));
}
runtime::Task<StateMsg> run(job::DownloadImage j) { return download_authorized(std::move(j)); }

// Presence.
runtime::Task<StateMsg> run(job::SetPresenceStatus j) { return task_friends_set_presence_status(std::move(j)); }
runtime::Task<StateMsg> run(job::Heartbeat j) { return task_presence_heartbeat_2(std::move(j)); }
runtime::Task<StateMsg> run(job::Ping j) { return task_presence_heartbeat(std::move(j)); }

// Servers.
runtime::Task<StateMsg> run(job::LoadConversationStore job) {
    auto load = effects::load_conversation_store(std::move(job.client), std::move(job.token),
                                                 std::move(job.conversation_id));
    const effects::ConversationStore flags = co_await std::move(load);
    co_return StateMsg(ConversationsMsg(msg::ConversationStoreLoaded{flags.store, flags.conversation_allows_storage}));
}
runtime::Task<StateMsg> run(job::ServerCall job) { return run_server_call(std::move(job)); }
runtime::Task<StateMsg> run(job::SetServerIcon job) { return task_servers_set_server_icon(std::move(job)); }
runtime::Task<StateMsg> run(job::PickServerIcon job) { return task_pick_server_icon(std::move(job)); }

// The self-update.
runtime::Task<StateMsg> run(job::DownloadUpdate j) { return task_update_download(j); }

template <class... Area>
runtime::Task<StateMsg> run(std::variant<Area...> area) {
    return std::visit([](auto& j) { return run(std::move(j)); }, area);
}

}  // namespace

runtime::Task<StateMsg> run_job(Job job) {
    return std::visit([](auto& j) { return run(std::move(j)); }, job);
}

}  // namespace quorvane::tasks
