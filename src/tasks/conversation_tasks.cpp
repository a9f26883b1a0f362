/*
 * Turns a conversation request into one backend call and its outcome into one state message.
 * run_conversation_call picks a row of conversation_rows by the task's number and hands it to
 * run_call together with the call. A row pairs the backend function with a reader, which gets the
 * call beside the outcome, so ids the reply does not hold can be taken from the request. The
 * readers share no state; what differs is how much of a failure each one passes on.
 */
#include "tasks/conversation_tasks.hpp"

#include <array>

#include "records/conversation_records.hpp"
#include "tasks/task_frame.hpp"

namespace quorvane::tasks {

namespace {

using ConversationCall = job::Call<ConversationTask>;
using O = client::Outcome;

// text_in gives the conversation id or the failure. The call's value and target_id go back only
// beside an id; a failure travels alone.
StateMsg direct_opened(const ConversationCall& c, O o) {
    auto id = text_in(std::move(o));
    msg::DirectMessageOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{c.value, c.target_id, std::move(*id)};
    return ConversationsMsg{std::move(opened)};
}

// Reads the outcome as direct_opened does, but ends in its own message type.
StateMsg support_opened(const ConversationCall& c, O o) {
    auto id = text_in(std::move(o));
    msg::SupportDmOpened opened;
    if (!id)
        opened.result = std::unexpected(std::move(id.error()));
    else
        opened.result = msg::OpenedConversation{c.value, c.target_id, std::move(*id)};
    return ConversationsMsg{std::move(opened)};
}

// Unlike the two openers above, this hands back only the call's value with the new id, not
// target_id.
StateMsg group_created(const ConversationCall& c, O o) {
    auto id = text_in(std::move(o));
    msg::GroupCreated created;
    if (!id)
        created.result = std::unexpected(std::move(id.error()));
    else
        created.result = msg::CreatedGroup{c.value, std::move(*id)};
    return ConversationsMsg{std::move(created)};
}

// Each switch is off only when the reply says false; any failure leaves both on.
StateMsg store_loaded(const ConversationCall&, O o) {
    // These defaults are also the answer when the call failed or the reply is not an object.
    msg::ConversationStoreLoaded flags{true, true};
    // The test of `o` must come first, since a failed outcome has no kind to read. The pointer
    // looks into `o`, which therefore stays unmoved until the flags are read.
    const auto* object = o && o->kind == api::BackendReply::Kind::Value ? o->value.as_object() : nullptr;
    if (!object) return ConversationsMsg{flags};
    // A missing key counts as on: a reply of {"store": false} turns off store and leaves
    // conversation_allows_storage true.
    auto flag = [&](const char* key) {
        const auto it = object->find(key);
        return !(it != object->end() && it->second == api::BackendValue(false));
    };
    flags.store = flag("store");
    flags.conversation_allows_storage = flag("conversationAllowsStorage");
    return ConversationsMsg{flags};
}

// The result starts as a success and is replaced only when failure_in finds something, so the
// peer's id comes back either way.
StateMsg invite_published(const ConversationCall& c, O o) {
    msg::InvitePublished published{c.target_id, {}};
    if (auto failure = failure_in(o)) {
        // A request that never reached the backend is the server link's trouble, not the backend's word.
        const bool unreached = failure->kind == client::Failure::Kind::Network;
        // Copied before the failure itself is moved into the same LinkFault, which carries both.
        std::string for_the_log = failure->text;
        published.result = std::unexpected(peer::LinkFault{
            unreached ? peer::LinkFailure::ServerUnreachable : peer::LinkFailure::Refused, std::move(for_the_log), {},
            std::move(*failure)});
    }
    return PeerMsg{std::move(published)};
}

// A failed call or a reply that is not an object leaves server_id as it was initialised, and the
// message carries no failure text.
StateMsg channel_server_found(const ConversationCall& c, O o) {
    msg::ChannelServerFound found{c.target_id, {}};
    if (const auto* record = o && o->kind == api::BackendReply::Kind::Value ? o->value.as_object() : nullptr)
        found.server_id = api::decode_conversation(*record).server_id;
    return ConversationsMsg{std::move(found)};
}

// The order is that of the enum, because the lookup is by number and not by search.
constexpr auto conversation_rows = std::to_array<CallRow<ConversationTask>>({
    {ConversationTask::GetOrCreateDirect, "conversations:getOrCreateDirect", direct_opened},
    {ConversationTask::OpenSupportDm, "conversations:openSupportDm", support_opened},
    {ConversationTask::CreateGroup, "conversations:createGroup", group_created},
    {ConversationTask::MarkRead, "conversations:markRead",
     [](const ConversationCall&, O) -> StateMsg { return ConversationsMsg{msg::MarkReadDone{}}; }},
    {ConversationTask::SetTyping, "typing:setTyping",
     [](const ConversationCall&, O) -> StateMsg { return MessagesMsg{msg::TypingSent{}}; }},
    {ConversationTask::LoadConversationStore, "prefs:getConversationStore", store_loaded},
    {ConversationTask::PublishInvite, "peer:publishInvite", invite_published},
    {ConversationTask::LookUpServer, "conversations:getConversation", channel_server_found},
});
static_assert(rows_in_order(conversation_rows, ConversationTask::LookUpServer));

}  // namespace

runtime::Task<StateMsg> run_conversation_call(job::Call<ConversationTask> call) {
    // The row lives in a constant of static storage, so the reference still holds when the
    // returned task runs after this function has ended.
    const auto& row = conversation_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
