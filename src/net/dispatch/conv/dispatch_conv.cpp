// messages and conversations: the function table and the dispatcher.
#include "net/dispatch/conv/dispatch_conv.hpp"

#include <array>

#include "net/dispatch/conv/dispatch_conv_functions.hpp"
#include "net/dispatch/dispatchers.hpp"

namespace quorvane::dispatch_conv {

namespace {

using client::FailureMapping;

using Row = client::FunctionRow;

constexpr auto C = FailureMapping::Cleaned;
constexpr auto P = FailureMapping::Passed;
constexpr auto A = FailureMapping::AnswerNull;
constexpr auto L = FailureMapping::NoRequest;

// Every function served, and how a failed request ends it.
constexpr std::array<Row, 20> table{{
    {"messages", "list", P, &list_messages},
    {"messages", "send", C, &send_message},
    {"messages", "edit", C, &edit_message},
    {"messages", "remove", C, &remove_message},
    {"messages", "purge", C, &purge_message},
    {"messages", "search", L, &search_messages},
    {"messages", "listPinned", P, &list_pinned},
    {"messages", "pinMessage", C, &pin_message},
    {"messages", "unpinMessage", C, &unpin_message},
    {"messages", "toggleReaction", C, &toggle_reaction},
    {"messages", "clearConversation", C, &clear_conversation},
    {"messages", "purgeAllHistory", C, &clear_conversation},
    {"messages", "listEditHistory", L, &list_edit_history},
    {"messages", "generateAttachmentUploadUrl", L, &generate_attachment_upload_url},
    {"conversations", "listMyConversations", P, &list_my_conversations},
    {"conversations", "getOrCreateDirect", C, &get_or_create_direct},
    {"conversations", "createGroup", C, &create_group},
    {"conversations", "openSupportDm", C, &open_support_dm},
    {"conversations", "markRead", A, &mark_read},
    {"conversations", "readStates", P, &read_states},
}};

}  // namespace

std::vector<client::FunctionFailure> failure_table() { return client::failure_rows(table); }

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args) {
    return client::dispatch_by_table(table, std::move(client), std::move(module), std::move(function),
                                     std::move(args));
}

}  // namespace quorvane::dispatch_conv
