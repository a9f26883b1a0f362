#pragma once
// Task requests for the open conversation: the read mark and the typing signal.
#include <string>
#include <variant>

#include "net/client/client.hpp"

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
//! "prefs:getConversationStore"; ends with `ConversationStoreLoaded`.
struct LoadConversationStore {
    client::ApiHandle client;
    std::string token;
    std::string conversation_id;
};
}  // namespace job

using ConversationJob = std::variant<job::MarkRead, job::SetTyping, job::LoadConversationStore>;

}  // namespace quorvane
