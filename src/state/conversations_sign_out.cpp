// The conversation area's part of sign-out.
#include "state/app_state.hpp"
#include "state/app_state_parts.hpp"

namespace quorvane {

void reset_conversations_for_sign_out(ConversationsState& conversations) {
    // A decryption still running for the old account must never match a page of the next.
    const auto tickets = conversations.decrypt_tickets;
    conversations = {};
    conversations.decrypt_tickets = tickets;
}

}  // namespace quorvane
