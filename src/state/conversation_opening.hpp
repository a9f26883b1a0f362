#pragma once
// Opening a conversation: the view's reset and the effects that go with it. Shared by every
// opener (a channel of the rail, a direct or group conversation), each of which builds its own
// batch from these in its own order.
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! What the opened conversation is.
struct OpenedConversation {
    std::string id;
    std::string kind;  // "direct", "group", "channel", "voice", ...
    std::optional<std::string> peer_user_id;
    std::string title;
};

//! The common opening: the conversation becomes the open one and its view starts empty and
//! loading, with nothing left of the previous conversation's view.
void open_conversation_view(AppState& state, OpenedConversation opened);

//! Closes the open conversation's view: nothing is open afterwards, and nothing of its page,
//! pins or panel is left.
void close_conversation_view(ConversationsState& c);

//! Turns the user's typing signal off for the conversation being left: the signal's effect
//! when it was on and a conversation is open, else none (the signal is cleared either way).
Effect withdraw_typing(AppState& state);
//! Asks whether the open conversation's history is stored; none without a client, a session
//! or an open conversation.
Effect conversation_store_effect(const AppState& state);
//! Makes sure the open channel, voice channel or group has a group key: none when the key is
//! held already, the conversation is of another kind or the vault is still loading (its arrival
//! asks again). Until the key arrives the page stays as delivered, encrypted.
Effect group_key_effect(AppState& state);

}  // namespace quorvane
