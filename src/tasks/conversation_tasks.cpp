#include "tasks/conversation_tasks.hpp"

#include "tasks/app_effects.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

runtime::Task<std::expected<std::string, std::string>> conversation_id(client::ApiHandle client, const char* name,
                                                                       Args args, Cleaning cleaning) {
    auto pending = mutation(std::move(client), name, std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return outcome_text(std::move(outcome), cleaning);
}

}  // namespace

runtime::Task<StateMsg> task_conversations_get_or_create_direct(job::GetOrCreateDirect job) {
    auto args = session_args(job.token);
    args.insert_or_assign("friendUserId", BackendValue(job.friend_user_id));
    auto pending = conversation_id(std::move(job.client), "conversations:getOrCreateDirect", std::move(args),
                                   Cleaning::AsIs);
    auto id = co_await std::move(pending);
    msg::DirectMessageOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{std::move(job.display_name), std::move(job.friend_user_id), std::move(*id)};
    co_return ConversationsMsg{std::move(opened)};
}

runtime::Task<StateMsg> task_conversations_open_support_dm(job::OpenSupportDm job) {
    auto args = session_args(job.token);
    args.insert_or_assign("peerUserId", BackendValue(job.peer_user_id));
    auto pending =
        conversation_id(std::move(job.client), "conversations:openSupportDm", std::move(args), Cleaning::Cleaned);
    auto id = co_await std::move(pending);
    msg::SupportDmOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{std::move(job.title), std::move(job.peer_user_id), std::move(*id)};
    co_return ConversationsMsg{std::move(opened)};
}

runtime::Task<StateMsg> task_conversations_create_group(job::CreateGroup job) {
    auto args = session_args(job.token);
    args.insert_or_assign("name", BackendValue(job.name));
    api::BackendArray members;
    for (auto& id : job.member_user_ids) members.emplace_back(std::move(id));
    args.insert_or_assign("memberUserIds", BackendValue(std::move(members)));
    auto pending =
        conversation_id(std::move(job.client), "conversations:createGroup", std::move(args), Cleaning::AsIs);
    auto id = co_await std::move(pending);
    msg::GroupCreated created;
    if (!id)
        created.result = std::unexpected(std::move(id.error()));
    else
        created.result = msg::CreatedGroup{std::move(job.name), std::move(*id)};
    co_return ConversationsMsg{std::move(created)};
}

}  // namespace quorvane::tasks
