// messages and conversations: the function table and the dispatcher.
#include "net/dispatch/conv/dispatch_conv.hpp"

#include <array>

#include "net/dispatch/conv/dispatch_conv_functions.hpp"

namespace quorvane::dispatch_conv {

namespace {

using namespace dispatch;
using namespace dispatch::letters;

// These three answer a missing id as an error text, not as a message for the user.
constexpr Requires list_needs{{"conversationId"}, "messages:list missing conversationId", true};
constexpr Requires pinned_needs{{"conversationId"}, "messages:listPinned missing conversationId", true};
constexpr Requires reaction_needs{{"messageId", "emoji"}, "messages:toggleReaction missing messageId/emoji", true};
constexpr Requires conversation_needs{{"conversationId"}, "Conversation id required"};

// Every function served, and how a failed request ends it.
constexpr auto table = std::to_array<Row>({
    {"messages", "list", P, X, list_needs, &list_messages},
    {"messages", "send", C, X, {}, &send_message},
    {"messages", "edit", C, X, {}, &edit_message},
    {"messages", "remove", C, X, {}, &remove_message},
    {"messages", "purge", C, X, {{"messageId"}, "Message id required"}, &purge_message},
    {"messages", "search", X, X, {}, &search_messages},
    {"messages", "listPinned", P, X, pinned_needs, &list_pinned},
    {"messages", "pinMessage", C, X, {}, &pin_message},
    {"messages", "unpinMessage", C, X, {}, &unpin_message},
    {"messages", "toggleReaction", C, X, reaction_needs, &toggle_reaction},
    {"messages", "clearConversation", C, X, conversation_needs, &clear_conversation},
    {"messages", "purgeAllHistory", C, X, conversation_needs, &clear_conversation},
    {"messages", "listEditHistory", X, X, {}, &list_edit_history},
    {"messages", "generateAttachmentUploadUrl", X, X, {}, &generate_attachment_upload_url},
    {"conversations", "listMyConversations", P, X, {}, &list_my_conversations},
    {"conversations", "getOrCreateDirect", C, X, {}, &get_or_create_direct},
    {"conversations", "createGroup", C, X, {}, &create_group},
    {"conversations", "openSupportDm", C, X, {}, &open_support_dm},
    {"conversations", "markRead", OnFailure::AnswerNull, X, {}, &mark_read},
    {"conversations", "getConversation", P, X, conversation_needs, &get_conversation},
    {"conversations", "readStates", P, X, {}, &read_states},
});
static_assert(well_formed(table));

}  // namespace

std::span<const dispatch::Row> rows() { return table; }

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

}  // namespace quorvane::dispatch_conv
