#pragma once
// Task requests for the conversation list and the open conversation: the openers, group
// creation, the read mark, the typing signal and the storage switches.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/client/api_handle.hpp"

namespace quorvane {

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
//! "conversations:getOrCreateDirect" for a friend; ends with `DirectMessageOpened` carrying the
//! friend's display name and id.
struct GetOrCreateDirect {
    client::ApiHandle client;
    std::string token;
    std::string friend_user_id;
    std::string display_name;
};
//! "conversations:openSupportDm"; ends with `SupportDmOpened` carrying `title`.
struct OpenSupportDm {
    client::ApiHandle client;
    std::string token;
    std::string peer_user_id;
    std::string title;
};
//! "conversations:createGroup" with the members in byte order; ends with `GroupCreated`.
struct CreateGroup {
    client::ApiHandle client;
    std::string token;
    std::string name;
    std::vector<std::string> member_user_ids;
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

using ConversationJob = std::variant<job::PublishInvite, job::MarkRead, job::SetTyping, job::GetOrCreateDirect, job::OpenSupportDm,
                                     job::CreateGroup, job::LoadConversationStore>;

}  // namespace quorvane
