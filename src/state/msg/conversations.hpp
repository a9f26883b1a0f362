#pragma once
// Conversation messages: the list's openers, group creation and the results of the calls made
// for the open conversation.
#include <expected>
#include <string>
#include <variant>

#include "net/client/failure.hpp"
#include "platform/desktop_notification.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! The open conversation was marked read; the outcome is not shown.
struct MarkReadDone {};

//! A conversation of the list, by id.
struct OpenConversation { std::string conversation_id; };
//! A click on a notification: the Requests page, or the conversation it tells of (in its server
//! for a channel).
struct OpenNotificationTarget { platform::NotificationTarget opens; };
//! The server a channel's own record names, asked for when nothing else the client holds does:
//! empty when the record names none or could not be read.
struct ChannelServerFound {
    std::string conversation_id;
    std::string server_id;
};
//! "Message" on a friend: the direct conversation with that user.
struct OpenDirectMessage { std::string user_id; };
//! A conversation the backend found or made for an opener: its title, the other user, its id.
struct OpenedConversation {
    std::string title;
    std::string user_id;
    std::string conversation_id;
};
struct DirectMessageOpened { std::expected<OpenedConversation, client::Failure> result; };
//! "Support message" on a staff member's profile card.
struct OpenSupportDm { std::string user_id; };
struct SupportDmOpened { std::expected<OpenedConversation, client::Failure> result; };
//! The background opening of an online friend's direct conversation: the friend, and the
//! conversation id or why not. The conversation itself arrives with the list.
struct DirectConversationEnsured {
    std::string friend_user_id;
    std::expected<std::string, client::Failure> result;
};

// The group-creation panel.
struct ToggleGroupCreate {};
struct GroupNameChanged { std::string text; };
struct ToggleGroupMember { std::string user_id; };
struct CreateGroup {};
struct CreatedGroup {
    std::string name;
    std::string conversation_id;
};
struct GroupCreated { std::expected<CreatedGroup, client::Failure> result; };

//! Whether the open conversation's history is stored: the account's choice and the conversation's.
struct ConversationStoreLoaded {
    bool store = true;
    bool conversation_allows_storage = true;
};
//! The conversation header's "Verify": the user compares the safety code with the peer.
struct CompareVerifyCodes {};
//! The answer of that comparison: the peer sees the same code (verified) or another one.
struct VerifyCodesMatch {};
struct VerifyCodesDiffer {};
//! The conversation header's control that steps the open conversation's message lifetime.
struct StepDisappearingTime {};
}  // namespace msg

using ConversationsMsgVariant =
           std::variant<msg::MarkReadDone, msg::OpenConversation, msg::OpenDirectMessage, msg::DirectMessageOpened,
                        msg::OpenSupportDm, msg::SupportDmOpened, msg::DirectConversationEnsured, msg::ToggleGroupCreate,
                        msg::GroupNameChanged, msg::ToggleGroupMember, msg::CreateGroup, msg::GroupCreated,
                        msg::ConversationStoreLoaded, msg::CompareVerifyCodes, msg::StepDisappearingTime,
                        msg::VerifyCodesMatch, msg::VerifyCodesDiffer, msg::OpenNotificationTarget,
                        msg::ChannelServerFound>;
using ConversationsMsg = AreaVariant<ConversationsMsgVariant>;

}  // namespace quorvane
