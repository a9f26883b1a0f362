#pragma once
// Task requests for the conversation list and the open conversation: the openers and group
// creation (single calls), the read mark, the typing signal, the storage switch and the live
// link's invite.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The conversation openers (`job::Call`, read in src/tasks/conversation_tasks.cpp): each asks
//! for a conversation id and hands back, with it, what the reducer needs to open it.
enum class ConversationTask : std::uint8_t {
    GetOrCreateDirect,  // "conversations:getOrCreateDirect" for the friend `target_id`, named `value`;
                        // `DirectMessageOpened`
    OpenSupportDm,      // "conversations:openSupportDm" with the peer `target_id`, titled `value`; `SupportDmOpened`
    CreateGroup,        // "conversations:createGroup" named `value`, members in byte order; `GroupCreated`
};

namespace job {
//! "conversations:markRead"; ends with `MarkReadDone`.
struct MarkRead {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
//! "typing:setTyping"; ends with `TypingSent`.
struct SetTyping {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
    bool typing = false;
};
//! "prefs:getConversationStore"; ends with `ConversationStoreLoaded`.
struct LoadConversationStore {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
//! "peer:publishInvite": the host's live-link invite for the peer, stored with the direct
//! conversation (`publish_invite_effect`); ends with `InvitePublished` for the peer.
struct PublishInvite {
    client::ApiHandle client;
    std::string token;
    std::string peer_user_id;
    std::string conversation_id;
    std::string invite;
    std::uint64_t expires_at_ms = 0;
};
}  // namespace job

using ConversationJob = std::variant<job::Call<ConversationTask>, job::PublishInvite, job::MarkRead, job::SetTyping,
                                     job::LoadConversationStore>;

}  // namespace quorvane
