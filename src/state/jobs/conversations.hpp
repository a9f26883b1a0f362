#pragma once
// Task requests for the conversation list and the open conversation: the openers and group
// creation, the read mark, the typing signal, the storage switch's load, the live link's invite
// and a channel's server. Each is a single call (`job::Call`, read in src/tasks/conversation_tasks.cpp).
#include <cstdint>
#include <variant>

#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

enum class ConversationTask : std::uint8_t {
    // The openers ask for a conversation id and hand back, with it, what the reducer needs to
    // open it.
    GetOrCreateDirect,      // "conversations:getOrCreateDirect" for the friend `target_id`, named `value`;
                            // `DirectMessageOpened`
    OpenSupportDm,          // "conversations:openSupportDm" with the peer `target_id`, titled `value`;
                            // `SupportDmOpened`
    CreateGroup,            // "conversations:createGroup" named `value`, members in byte order; `GroupCreated`
    MarkRead,               // "conversations:markRead"; `MarkReadDone`, whatever the call gives
    SetTyping,              // "typing:setTyping"; `TypingSent`, whatever the call gives
    LoadConversationStore,  // "prefs:getConversationStore"; `ConversationStoreLoaded`
    PublishInvite,          // "peer:publishInvite": the host's live-link invite for the peer `target_id`,
                            // stored with the direct conversation; `InvitePublished` for the peer
    LookUpServer,           // "conversations:getConversation" of the channel `target_id`, for the server
                            // its record names; `ChannelServerFound`
};

using ConversationJobVariant = std::variant<job::Call<ConversationTask>>;
//! Its copies, moves and destruction are compiled once, in jobs/conversations.cpp.
using ConversationJob = AreaVariant<ConversationJobVariant>;

}  // namespace quorvane
