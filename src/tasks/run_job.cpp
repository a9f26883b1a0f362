#include "tasks/run_job.hpp"

#include "tasks/app_effects.hpp"
#include "tasks/auth_tasks.hpp"
#include "tasks/conversation_tasks.hpp"
#include "tasks/crypto_effects.hpp"
#include "tasks/message_tasks.hpp"
#include "tasks/session_store.hpp"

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
runtime::Task<StateMsg> run(job::EnsureGroupKey job) { return ensure_group_key_effect(std::move(job.request)); }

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

runtime::Task<StateMsg> run(job::PublishPublicKey job) {
    auto call = effects::publish_public_key(std::move(job.client), std::move(job.token), std::move(job.public_key));
    co_await std::move(call);
    co_return StateMsg(ConnectionMsg(msg::PublicKeyPublished{}));
}

runtime::Task<StateMsg> run(job::GetOrCreateDirect j) { return task_conversations_get_or_create_direct(std::move(j)); }
runtime::Task<StateMsg> run(job::OpenSupportDm j) { return task_conversations_open_support_dm(std::move(j)); }
runtime::Task<StateMsg> run(job::CreateGroup j) { return task_conversations_create_group(std::move(j)); }
runtime::Task<StateMsg> run(job::LoadConversationStore j) { return load_conversation_store_effect(std::move(j)); }
runtime::Task<StateMsg> run(job::SendHistoryCopy j) { return task_messages_send(std::move(j)); }
runtime::Task<StateMsg> run(job::SendMessage j) { return task_messages_send_3(std::move(j)); }
runtime::Task<StateMsg> run(job::EditMessage j) { return task_messages_edit(std::move(j)); }
runtime::Task<StateMsg> run(job::RemoveMessage j) { return task_messages_remove(std::move(j)); }
runtime::Task<StateMsg> run(job::PinMessage j) { return task_messages_pin(std::move(j)); }
runtime::Task<StateMsg> run(job::ToggleReaction j) { return task_messages_toggle_reaction(std::move(j)); }
runtime::Task<StateMsg> run(job::ClearConversation j) { return task_messages_clear_conversation(std::move(j)); }
runtime::Task<StateMsg> run(job::ReportMessage j) { return task_reports_report_message(std::move(j)); }
// The desktop notice service is the window side's; until it is there a notice is dropped here.
runtime::Task<StateMsg> run(job::Notify) { co_return StateMsg(MessagesMsg(msg::NotificationShown{})); }

template <class... Area>
runtime::Task<StateMsg> run(std::variant<Area...> area) {
    return std::visit([](auto& j) { return run(std::move(j)); }, area);
}

}  // namespace

runtime::Task<StateMsg> run_job(Job job) {
    return std::visit([](auto& j) { return run(std::move(j)); }, job);
}

}  // namespace quorvane::tasks
