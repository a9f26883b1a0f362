// Subscription results: each live list replaces what the state showed. A list kept for one
// server, conversation or voice room is taken only while that one is still chosen: a reply
// fetched just before the user switched belongs to the previous choice.
#include <algorithm>

#include "state/rules/live_scopes.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/reduce.hpp"

namespace quorvane::update {

namespace {

bool is_selected(const std::optional<std::string>& selected, const std::string& id) {
    return selected && *selected == id;
}

// The selected server is kept in step with the server list: one the user no longer belongs to
// is dropped together with its lists.
void my_servers_loaded(AppState& state, msg::MyServersLoaded m) {
    auto& s = state.servers;
    if (s.selected_server_id) {
        const bool still_there = std::ranges::any_of(
            m.servers, [&](const api::Server& server) { return server.server_id == *s.selected_server_id; });
        if (!still_there) {
            s.selected_server_id.reset();
            s.server_settings_open = false;
            s.channels.clear();
            s.members.clear();
        }
    }
    s.servers = std::move(m.servers);
}

struct Handlers {
    AppState& state;

    void operator()(msg::FriendsLoaded& m) { state.friends.friends = std::move(m.friends); }
    void operator()(msg::IncomingRequestsLoaded& m) {
        state.friends.incoming_requests = std::move(m.requests);
        state.friends.incoming_requests_seen = true;
    }
    void operator()(msg::OutgoingRequestsLoaded& m) { state.friends.outgoing_requests = std::move(m.requests); }
    void operator()(msg::SocialStatsLoaded& m) { state.friends.social_stats = m.stats; }
    void operator()(msg::SuggestionsLoaded& m) { state.friends.suggestions = std::move(m.suggestions); }
    void operator()(msg::BlockedUsersLoaded& m) { state.friends.blocked_users = std::move(m.users); }
    void operator()(msg::ConversationsLoaded&) {}  // reduce_results hands it on
    void operator()(msg::AdminUsersLoaded& m) { state.admin.admin_users = std::move(m.users); }
    void operator()(msg::MyServersLoaded& m) { my_servers_loaded(state, std::move(m)); }
    void operator()(msg::PeerInviteLoaded& m) {
        // Kept until the live link to the peer starts and takes it; a later invite replaces it.
        state.conversations.pending_peer_invites[m.peer_user_id] = std::move(m.invite);
    }

    void operator()(msg::MessagesLoaded&) {}        // reduce_results hands it on
    void operator()(msg::PinnedMessagesLoaded&) {}  // reduce_results hands it on
    void operator()(msg::VoiceParticipantsLoaded& m) {
        if (is_selected(rules::voice_room_id(state), m.conversation_id)) {
            state.voice.voice_participants = std::move(m.users);
        }
    }
    void operator()(msg::ChannelsLoaded& m) {
        auto& s = state.servers;
        if (is_selected(s.selected_server_id, m.server_id)) s.channels = std::move(m.channels);
    }
    void operator()(msg::MembersLoaded& m) {
        auto& s = state.servers;
        if (is_selected(s.selected_server_id, m.server_id)) s.members = std::move(m.members);
    }
    void operator()(msg::RolesLoaded& m) {
        auto& s = state.servers;
        if (is_selected(s.selected_server_id, m.server_id)) s.roles = std::move(m.roles);
    }
    void operator()(msg::MyCallLoaded& m) { state.calls.my_call = std::move(m.call); }
    void operator()(msg::SubscriptionSelectEvent& m) {
        auto& c = state.conversations;
        if (is_selected(c.selected_conversation_id, m.conversation_id)) c.typing_users = std::move(m.names);
    }
    void operator()(msg::MyPermissionsLoaded& m) {
        auto& s = state.servers;
        if (is_selected(s.selected_server_id, m.server_id)) s.my_permissions = m.mask;
    }
};

}  // namespace

Effect reduce_results(AppState& state, ResultMsg msg) {
    // A fetch that was under way at sign-out must not refill the emptied account.
    if (!state.connection.session) return Effect::none();
    // The conversation and message lists have handlers of their own, with effects.
    if (auto* m = std::get_if<msg::ConversationsLoaded>(&msg)) return conversations_loaded(state, std::move(*m));
    if (auto* m = std::get_if<msg::MessagesLoaded>(&msg)) return messages_loaded(state, std::move(*m));
    if (auto* m = std::get_if<msg::PinnedMessagesLoaded>(&msg)) return pinned_messages_loaded(state, std::move(*m));
    std::visit(Handlers{state}, msg);
    return Effect::none();
}

}  // namespace quorvane::update
