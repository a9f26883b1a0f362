/*
 * Turns a Job into the task that carries it out. run_job visits the variant and moves the held job
 * into the run overload for its type; a job that is itself a variant goes through the template
 * overload, which visits once more. Apart from Emit and Notify, which are finished here, the
 * overloads only hand the job, or a part of it, to the task function of its area.
 */
#include "tasks/run_job.hpp"

#include "tasks/admin_tasks.hpp"
#include "platform/desktop_notification.hpp"
#include "tasks/auth_tasks.hpp"
#include "tasks/call_tasks.hpp"
#include "tasks/conversation_tasks.hpp"
#include "tasks/crypto_effects.hpp"
#include "tasks/picker_tasks.hpp"
#include "tasks/settings_tasks.hpp"
#include "tasks/share_tasks.hpp"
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

// Takes the message by value so that the coroutine frame owns it; a reference would point at
// something that may be gone once run has returned.
runtime::Task<StateMsg> emit(StateMsg msg) { co_return msg; }

// msg is dereferenced unchecked, so an Emit must carry a message, which is moved out of what msg
// points to.
runtime::Task<StateMsg> run(job::Emit job) { return emit(std::move(*job.msg)); }

// The single calls, by area: each area's table names the function and reads the reply.
runtime::Task<StateMsg> run(job::Call<ConnectionTask> j) { return run_connection_call(std::move(j)); }
// Each area's enum makes Call a distinct type, so overload resolution alone picks the table.
runtime::Task<StateMsg> run(job::Call<SettingsTask> j) { return run_settings_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<AdminTask> j) { return run_admin_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<ConversationTask> j) { return run_conversation_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<CryptoTask> j) { return run_crypto_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<MessageTask> j) { return run_message_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<FriendTask> j) { return run_friend_call(std::move(j)); }
// Its Heartbeat row makes the same backend call as Ping below, but drops the outcome, where Ping
// reports the time taken.
runtime::Task<StateMsg> run(job::Call<PrefsTask> j) { return run_prefs_call(std::move(j)); }
// Setting a server's icon is not among these rows: it needs an upload first, so it has a job of
// its own below.
runtime::Task<StateMsg> run(job::Call<ServerTask> j) { return run_server_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Call<CallsTask> j) { return run_calls_call(std::move(j)); }
runtime::Task<StateMsg> run(job::Connect job) { return session_store::connect(std::move(job.api_url)); }
runtime::Task<StateMsg> run(job::AskServer job) { return session_store::ask_server(std::move(job.client)); }
runtime::Task<StateMsg> run(job::PickAvatarImage j) { return task_pick_avatar_image(std::move(j)); }
runtime::Task<StateMsg> run(job::PickAttachmentImage j) { return task_pick_attachment_image(std::move(j)); }
runtime::Task<StateMsg> run(job::SetAvatarImage j) { return task_profile_set_avatar_image(std::move(j)); }
runtime::Task<StateMsg> run(job::SetPrivacyFlag j) { return task_prefs_set_privacy_flags(std::move(j)); }
runtime::Task<StateMsg> run(job::SetUserRestriction j) { return task_admin_set_restriction(std::move(j)); }
runtime::Task<StateMsg> run(job::EnsureGroupKey job) { return ensure_group_key_job(std::move(job)); }

// The local stores: each queues its disk work here, in the order the effect hands the jobs out.
runtime::Task<StateMsg> run(job::LoadSavedSession j) { return task_load_saved_session(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveSession j) { return task_save_session(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveSettings j) { return task_save_settings(std::move(j)); }
runtime::Task<StateMsg> run(job::SavePanelSizes j) { return task_save_panel_sizes(std::move(j)); }
runtime::Task<StateMsg> run(job::UnlockVault j) { return task_unlock_vault(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveGroupKeys j) { return task_save_group_keys(std::move(j)); }
runtime::Task<StateMsg> run(job::NoteKeyPublication j) { return task_note_key_publication(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveVerification j) { return task_save_verification(std::move(j)); }
runtime::Task<StateMsg> run(job::SaveOutbox j) { return task_save_outbox(std::move(j)); }
runtime::Task<StateMsg> run(job::ForgetLocalChat j) { return task_forget_local_chat(std::move(j)); }
runtime::Task<StateMsg> run(job::DecryptDirectPage j) { return task_decrypt_direct_page(std::move(j)); }
runtime::Task<StateMsg> run(job::SealDirectBody j) { return task_seal_direct_body(std::move(j)); }

runtime::Task<StateMsg> run(job::SendHistoryCopy j) { return task_messages_send(std::move(j)); }
runtime::Task<StateMsg> run(job::SendMessage j) { return task_messages_send_3(std::move(j)); }
// No limit is passed, so the default clear_pass_limit applies and the clearing stops after at most
// 100 passes.
runtime::Task<StateMsg> run(job::ClearConversation j) { return task_messages_clear_conversation(std::move(j)); }
runtime::Task<StateMsg> run(job::ListShareSources j) { return task_blocking_c(j); }
runtime::Task<StateMsg> run(job::JoinVoiceRoom j) { return run_join_voice_room(std::move(j)); }
runtime::Task<StateMsg> run(job::StartVoiceNote j) { return task_blocking_b(std::move(j)); }
runtime::Task<StateMsg> run(job::FinishVoiceNote j) { return task_blocking_a(std::move(j)); }
// Both only queue the request for the window side, so the task never waits on the desktop.
runtime::Task<StateMsg> run(job::Notify j) {
    // A withdrawal needs only the tag; sound, summary, body and opens are ignored. It ends with
    // the same NotificationShown as a shown notification, so the message does not tell the two
    // apart.
    if (j.withdraw) {
        platform::withdraw_desktop_notifications(std::move(j.tag));
        co_return StateMsg(MessagesMsg(msg::NotificationShown{}));
    }
    // The speaker is used only when sound is set; the notification itself is shown either way.
    if (j.sound) platform::play_notification_sound(std::move(j.speaker));
    platform::show_desktop_notification(std::move(j.summary), std::move(j.body), std::move(j.opens), std::move(j.tag));
    co_return StateMsg(MessagesMsg(msg::NotificationShown{}));
}

// Friends and people.
runtime::Task<StateMsg> run(job::DownloadImage j) { return download_authorized(std::move(j)); }

// Presence.
runtime::Task<StateMsg> run(job::Ping j) { return task_presence_heartbeat(std::move(j)); }

// Servers.
runtime::Task<StateMsg> run(job::SetServerIcon job) { return task_servers_set_server_icon(std::move(job)); }
runtime::Task<StateMsg> run(job::PickServerIcon job) { return task_pick_server_icon(std::move(job)); }
runtime::Task<StateMsg> run(job::LookUpPresence job) { return task_look_up_presence(std::move(job)); }

// The self-update.
runtime::Task<StateMsg> run(job::DownloadUpdate j) { return task_update_download(j); }
runtime::Task<StateMsg> run(job::CheckSavedUpdate j) { return task_update_install_check(std::move(j)); }

// Runs a job that is itself a variant. It has to stand after the other overloads: ordinary lookup
// from the generic lambda sees only what is declared above it, so an overload added further down
// would be missed.
template <class... Area>
runtime::Task<StateMsg> run(std::variant<Area...> area) {
    // area is this function's own copy, so the held job can be moved out. std::visit needs one
    // return type for all alternatives, so each overload returns Task<StateMsg>; an alternative
    // that matches no overload fails to compile.
    return std::visit([](auto& j) { return run(std::move(j)); }, area);
}

}  // namespace

runtime::Task<StateMsg> run_job(Job job) {
    return std::visit([](auto& j) { return run(std::move(j)); }, job);
}

}  // namespace quorvane::tasks
