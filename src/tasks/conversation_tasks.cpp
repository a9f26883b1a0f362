#include "tasks/conversation_tasks.hpp"

#include <array>

#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

namespace {

using C = job::Call<ConversationTask>;
using O = client::Outcome;

StateMsg direct_opened(const C& c, O o) {
    auto id = outcome_text(std::move(o), Cleaning::AsIs);
    msg::DirectMessageOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{c.value, c.target_id, std::move(*id)};
    return ConversationsMsg{std::move(opened)};
}

StateMsg support_opened(const C& c, O o) {
    auto id = outcome_text(std::move(o), Cleaning::Cleaned);
    msg::SupportDmOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{c.value, c.target_id, std::move(*id)};
    return ConversationsMsg{std::move(opened)};
}

StateMsg group_created(const C& c, O o) {
    auto id = outcome_text(std::move(o), Cleaning::AsIs);
    msg::GroupCreated created;
    if (!id)
        created.result = std::unexpected(std::move(id.error()));
    else
        created.result = msg::CreatedGroup{c.value, std::move(*id)};
    return ConversationsMsg{std::move(created)};
}

constexpr auto rows = std::to_array<CallRow<ConversationTask>>({
    {ConversationTask::GetOrCreateDirect, "conversations:getOrCreateDirect", direct_opened},
    {ConversationTask::OpenSupportDm, "conversations:openSupportDm", support_opened},
    {ConversationTask::CreateGroup, "conversations:createGroup", group_created},
});
static_assert(rows_in_order(rows, ConversationTask::CreateGroup));

}  // namespace

runtime::Task<StateMsg> run_conversation_call(job::Call<ConversationTask> call) {
    const auto& row = rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
