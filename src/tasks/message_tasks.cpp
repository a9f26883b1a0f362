/*
 * Sends messages and history copies, clears a conversation in passes, and runs the remaining
 * message requests as one call each. Both sends upload the attachment first, because its storage
 * key is an argument of the send; a failed upload ends the task before messages:send is called.
 * Clearing repeats its mutation until the backend reports it done or the pass limit is reached.
 * The other requests go through message_rows, where run_message_call picks the row whose reader
 * turns the outcome into a message.
 */
#include "tasks/message_tasks.hpp"

#include <array>
#include <charconv>

#include "net/client/upload.hpp"
#include "records/message_records.hpp"
#include "records/value/convex_parse.hpp"
#include "records/value/reply_text.hpp"
#include "records/value/value_readers.hpp"
#include "tasks/task_frame.hpp"
#include "util/count_text.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

// A key that is already present is overwritten, so the last put wins.
void put(Args& args, const char* key, std::string value) { args.insert_or_assign(key, BackendValue(std::move(value))); }

StateMsg sent(std::optional<std::string> error) { return MessagesMsg{msg::MessageSent{std::move(error)}}; }
// The copy's id goes back with success and failure alike, to tie the answer to its copy. `refused`
// marks a failure that asking again would not change.
StateMsg copy_answered(std::string copy_id, std::optional<std::string> error, bool refused = false) {
    return MessagesMsg{msg::HistoryCopySent{std::move(copy_id), std::move(error), refused}};
}

// A 4xx answer says the same whenever it is asked again, but for a timeout (408) and too many
// requests (429), which pass.
bool refused_for_good(unsigned status) { return status >= 400 && status <= 499 && status != 408 && status != 429; }
// A failed call is judged by its own status, an error reply by refused_status; a value reply is
// never a refusal. So 403 gives true, while 429 and 503 give false.
bool refused_for_good(const client::Outcome& outcome) {
    if (!outcome) return refused_for_good(outcome.error().status);
    return outcome->kind == api::BackendReply::Kind::ErrorMessage && refused_for_good(outcome->refused_status);
}

// Uploads the attachment when there is one: its storage key, none without one, or the failure.
runtime::Task<std::expected<std::optional<std::string>, client::Failure>> upload(client::ApiHandle client,
                                                                                std::optional<api::FileUpload> attachment) {
    // A success that holds nothing, which is not a failure: callers test the outer result first
    // and then the optional inside it.
    if (!attachment) co_return std::optional<std::string>{};
    auto pending = client::upload_file(std::move(attachment->bytes), std::move(attachment->file_name), std::move(client));
    auto key = co_await std::move(pending);
    if (!key) co_return std::unexpected(std::move(key.error()));
    co_return std::optional<std::string>{std::move(*key)};
}

}  // namespace

// Ends in HistoryCopySent on every path, and passes on whether the failure is final, be it from
// the upload or from the send.
runtime::Task<StateMsg> task_messages_send(job::SendHistoryCopy job) {
    // The client is passed without a move because the mutation below needs it again.
    auto uploading = upload(job.client, std::move(job.attachment));
    auto key = co_await std::move(uploading);
    if (!key)
        co_return copy_answered(std::move(job.copy_id), cleaned_failure(key.error()), refused_for_good(key.error().status));
    auto args = session_args(job.token);
    put(args, "conversationId", std::move(job.conversation_id));
    put(args, "body", std::move(job.body));
    // Without an attachment the argument is left out, not sent empty.
    if (*key) put(args, "attachmentStorageId", std::move(**key));
    // Set for every history copy, whereas task_messages_send_3 sets it only when the job says so.
    args.insert_or_assign("encrypted", BackendValue(true));
    auto pending = mutation(std::move(job.client), "messages:send", std::move(args));
    const client::Outcome outcome = co_await std::move(pending);
    co_return copy_answered(std::move(job.copy_id), outcome_error(outcome, Cleaning::Cleaned), refused_for_good(outcome));
}

runtime::Task<StateMsg> task_messages_send_3(job::SendMessage job) {
    auto uploading = upload(job.client, std::move(job.attachment));
    auto key = co_await std::move(uploading);
    // Here messages:send was not called, so only the error is given and nothing is said of a
    // message that may have arrived.
    if (!key) co_return sent(cleaned_failure(key.error()));
    auto args = session_args(job.token);
    put(args, "conversationId", std::move(job.conversation_id));
    put(args, "body", std::move(job.body));
    if (job.encrypted) args.insert_or_assign("encrypted", BackendValue(true));
    if (*key) put(args, "attachmentStorageId", std::move(**key));
    if (job.reply_to) put(args, "replyToMessageId", std::move(*job.reply_to));
    auto pending = mutation(std::move(job.client), "messages:send", std::move(args));
    const client::Outcome outcome = co_await std::move(pending);
    // The request went out and its answer was lost: the backend may hold the message.
    const bool maybe_sent = !outcome && outcome.error().cause == client::Failure::Cause::AnswerLost;
    // The flag travels beside the error: a lost answer is reported as failed and perhaps
    // delivered. An error reply leaves it false, since an answer did come.
    co_return MessagesMsg{msg::MessageSent{outcome_error(outcome, Cleaning::Cleaned), maybe_sent}};
}

// Each pass removes what the backend chooses to purge in one call, and the counts add up: passes
// of 100, 100 and 40, with done on the third, report 240 messages. A pass_limit of 0 calls nothing
// and ends in the failure at the bottom.
runtime::Task<StateMsg> task_messages_clear_conversation(job::ClearConversation job, std::size_t pass_limit) {
    std::uint64_t total = 0;
    // Holding `job` by reference works across the awaits because the parameter lives in the
    // coroutine's frame. The id is copied, not moved, as it is in each pass.
    auto failed = [&job](std::string text) {
        return StateMsg{MessagesMsg{msg::ChatCleared{job.conversation_id, std::unexpected(std::move(text))}}};
    };
    for (std::size_t pass = 0; pass < pass_limit; ++pass) {
        // Built anew for each pass, since the mutation takes the arguments by move.
        auto args = session_args(job.token);
        put(args, "conversationId", job.conversation_id);
        auto pending = mutation(job.client, "messages:clearConversation", std::move(args));
        client::Outcome outcome = co_await std::move(pending);
        if (!outcome) co_return failed(cleaned_failure(outcome.error()));
        auto result = api::decode_purge_result(std::move(*outcome));
        if (!result) co_return failed(std::move(result.error()));
        total += result->purged;
        // On the last allowed pass this leaves the loop instead, and the task ends with the
        // failure below.
        if (!result->done) continue;
        // Done with nothing purged is still a success, only with a text that gives no count.
        std::string summary = total > 0 ? "Chat cleared \u00b7 " + text::counted(total, "message", "messages") + " removed from server"
                                        : "Chat cleared (server + local caches)";
        co_return MessagesMsg{msg::ChatCleared{job.conversation_id, std::move(summary)}};
    }
    // A backend that keeps saying "not done" would otherwise hold the task for ever.
    co_return failed("stopped after " + text::counted(pass_limit, "pass", "passes") + " with " +
                     text::counted(total, "message", "messages") + " removed; some messages may remain on the server");
}

namespace {

using MessageCall = job::Call<MessageTask>;
using O = client::Outcome;

// Serves the readers that end in a MessagesMsg; the search builds a LinksMsg itself.
StateMsg messages(auto m) { return MessagesMsg{std::move(m)}; }

// A page of messages as the reply holds them, or why not.
std::expected<std::vector<api::Message>, std::string> message_page(O o) {
    // The failed call must be ruled out first, because the next check reads the reply inside `o`.
    // After both checks an empty page means that no messages came, not that something went wrong.
    if (!o) return std::unexpected(cleaned_failure(o.error()));
    if (auto error = api::api_error_text(*o)) return std::unexpected(std::move(*error));
    std::vector<api::Message> page;
    for (const auto& item : api::value_array_items(std::move(*o))) page.push_back(api::decode_message(item));
    return page;
}

// Shares the backend function and the page reading with older_loaded, but answers in a message of
// its own.
StateMsg sent_checked(const MessageCall& c, O o) {
    return messages(msg::SentChecked{c.target_id, message_page(std::move(o))});
}

StateMsg older_loaded(const MessageCall& c, O o) {
    // The call carries the bound as decimal text: "1700" becomes 1700. from_chars leaves the
    // variable untouched when no number can be read or it does not fit, so the bound is then 0.
    std::int64_t before = 0;
    std::from_chars(c.value.data(), c.value.data() + c.value.size(), before);
    return messages(msg::OlderMessagesLoaded{c.target_id, before, message_page(std::move(o))});
}

StateMsg searched(const MessageCall& c, O o) {
    // The search text goes back with either result, so hits can be matched to the query they
    // belong to.
    msg::MessageSearchResult done{c.value, {}};
    if (!o) {
        done.result = std::unexpected(cleaned_failure(o.error()));
        return LinksMsg{std::move(done)};
    }
    // An error in the reply is an empty list, not an error: the search shows no hits.
    std::vector<api::MessageSearchHit> hits;
    for (const auto& item : api::value_array_items(std::move(*o))) hits.push_back(api::decode_message_search_hit(item));
    done.result = std::move(hits);
    return LinksMsg{std::move(done)};
}

// Edits, pins and reports pass their error through `cleaned`; removals, purges and reactions use
// `as_is`. Pinning and unpinning end in the same PinChangeDone, which does not say which of the
// two ran.
constexpr auto message_rows = std::to_array<CallRow<MessageTask>>({
    {MessageTask::EditMessage, "messages:edit",
     [](const MessageCall&, O o) { return messages(msg::MessageEdited{cleaned(o)}); }},
    {MessageTask::RemoveMessage, "messages:remove",
     [](const MessageCall&, O o) { return messages(msg::MessageDeleted{as_is(o)}); }},
    {MessageTask::PurgeMessage, "messages:purge",
     [](const MessageCall&, O o) { return messages(msg::MessagePurged{as_is(o)}); }},
    {MessageTask::PinMessage, "messages:pinMessage",
     [](const MessageCall&, O o) { return messages(msg::PinChangeDone{cleaned(o)}); }},
    {MessageTask::UnpinMessage, "messages:unpinMessage",
     [](const MessageCall&, O o) { return messages(msg::PinChangeDone{cleaned(o)}); }},
    {MessageTask::ToggleReaction, "messages:toggleReaction",
     [](const MessageCall& c, O o) { return messages(msg::ReactionToggled{c.target_id, c.value, as_is(o)}); }},
    {MessageTask::ReportMessage, "reports:reportMessage",
     [](const MessageCall&, O o) { return messages(msg::ReportMessageDone{cleaned(o)}); }},
    {MessageTask::SearchMessages, "messages:search", searched},
    {MessageTask::CheckSent, "messages:list", sent_checked},
    {MessageTask::LoadOlder, "messages:list", older_loaded},
});
// Lookup by number relies on this order; a row out of place would pair a task with another task's
// function and reader.
static_assert(rows_in_order(message_rows, MessageTask::LoadOlder));

}  // namespace

runtime::Task<StateMsg> run_message_call(job::Call<MessageTask> call) {
    // The task's number is read here, before the call is moved into run_call.
    const auto& row = message_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
