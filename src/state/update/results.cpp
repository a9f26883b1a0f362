// Subscription results: each live list replaces what the state showed. A list kept for one
// server, conversation or voice room is taken only while that one is still chosen: a reply
// fetched just before the user switched belongs to the previous choice.
#include <algorithm>
#include <type_traits>
#include <variant>

#include "records/rules/staff.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/msg/results.hpp"
#include "state/rules/live_scopes.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/friends_lists.hpp"
#include "state/update/member_presence.hpp"
#include "state/update/peer_handlers.hpp"
#include "state/update/server_area.hpp"
#include "state/update/server_opening.hpp"
#include "state/update/window_area.hpp"

namespace quorvane::update {

namespace {

bool is_selected(const std::optional<std::string>& selected, const std::string& id) {
    return selected && *selected == id;
}

// The addresses the items name; most members name none.
template <class Item>
std::vector<std::string> image_urls(const std::vector<Item>& items, std::string Item::*field) {
    std::vector<std::string> urls;
    for (const auto& item : items)
        if (!(item.*field).empty()) urls.push_back(item.*field);
    return urls;
}

// The selected server is kept in step with the server list: one the user no longer belongs to
// is left with its lists, its open channel and its voice room, and the home view says so. The
// icons are fetched as the list shows them.
Effect my_servers_loaded(AppState& state, msg::MyServersLoaded m) {
    auto& s = state.servers;
    auto icons = image_urls(m.servers, &api::Server::icon_url);
    Effect left = Effect::none();
    if (s.selected_server_id) {
        auto found = std::ranges::find(m.servers, *s.selected_server_id, &api::Server::server_id);
        // While the settings window is open its fields keep what the user is typing.
        if (found != m.servers.end() && !s.server_settings_open) {
            s.server_name_input = found->name;
            s.custom_slug_input = found->custom_slug;
        }
        if (found == m.servers.end()) {
            const api::Server* gone = find_server(s, *s.selected_server_id);
            std::string name = gone ? gone->name : std::string();
            // The user's own deletion is told in its own words, whichever of the two comes first.
            const bool own_deletion = s.deleting_server_id == s.selected_server_id;
            left = leave_gone_server(state, named_toast(own_deletion ? ToastCause::ServerDeleted : ToastCause::NoLongerMember,
                                                        std::move(name)));
        }
    }
    s.servers = std::move(m.servers);
    Effect fetch = fetch_missing_images(state, icons);
    if (!left.is_none()) return Effect::batch({std::move(left), std::move(fetch)});
    Effect opened = open_awaited_server(state);
    if (opened.is_none()) return fetch;
    return Effect::batch({std::move(fetch), std::move(opened)});
}

struct ResultsHandlers {
    AppState& state;

    // Lists whose delivery asks for more (images, conversations) give the effect.
    Effect operator()(msg::FriendsLoaded& m) { return friends_loaded(state, std::move(m)); }
    Effect operator()(msg::IncomingRequestsLoaded& m) { return incoming_requests_loaded(state, std::move(m)); }
    Effect operator()(msg::OutgoingRequestsLoaded& m) { return outgoing_requests_loaded(state, std::move(m)); }
    Effect operator()(msg::SuggestionsLoaded& m) { return suggestions_loaded(state, std::move(m)); }
    Effect operator()(msg::ConversationsLoaded& m) { return conversations_loaded(state, std::move(m)); }
    Effect operator()(msg::MessagesLoaded& m) { return messages_loaded(state, std::move(m)); }
    Effect operator()(msg::MessagesPageFailed& m) { return messages_page_failed(state, std::move(m)); }
    Effect operator()(msg::PinnedMessagesLoaded& m) { return pinned_messages_loaded(state, std::move(m)); }

    void operator()(msg::SocialStatsLoaded& m) { state.friends.social_stats = m.stats; }
    void operator()(msg::BlockedUsersLoaded& m) { state.friends.blocked_users = std::move(m.users); }
    void operator()(msg::AdminUsersLoaded& m) { state.admin.admin_users = std::move(m.users); }
    Effect operator()(msg::MyServersLoaded& m) { return my_servers_loaded(state, std::move(m)); }
    void operator()(msg::AuthorizedRequestDone& m) { image_downloaded(state, std::move(m)); }
    void operator()(msg::PeerInviteLoaded& m) {
        deliver_peer_invite_to_link(state, m.peer_user_id, std::move(m.invite));
    }

    void operator()(msg::VoiceParticipantsLoaded& m) {
        if (is_selected(rules::voice_room_id(state), m.conversation_id)) {
            state.voice.voice_participants = std::move(m.users);
        }
    }
    Effect operator()(msg::ChannelsLoaded& m) {
        Effect told = notice_named(state, m);
        auto& s = state.servers;
        if (!is_selected(s.selected_server_id, m.server_id)) return told;
        s.channels = std::move(m.channels);
        return Effect::batch({std::move(told), open_awaited_channel(state)});
    }
    // Members of a server no longer chosen are dropped, and their avatars are not fetched.
    Effect operator()(msg::MemberPresenceNoticed& m) { return member_presence_noticed(state, m); }
    Effect operator()(msg::MemberPresenceLooked& m) { return member_presence_looked(state, std::move(m)); }
    Effect operator()(msg::MembersLoaded& m) {
        auto& s = state.servers;
        if (!is_selected(s.selected_server_id, m.server_id)) return Effect::none();
        s.members = std::move(m.members);
        follow_member_list(state);
        // A member's new name reaches the messages shown at once.
        follow_author_names(state, state.conversations.messages);
        // A channel's messages take their authors' images from the members when a page arrives:
        // the next page makes them all again.
        const auto& kind = state.conversations.selected_conversation_kind;
        if (kind == "channel" || kind == "voice") state.conversations.page_intact = 0;
        return fetch_missing_images(state, image_urls(s.members.rows(), &api::Member::avatar_image_url));
    }
    void operator()(msg::RolesLoaded& m) {
        auto& s = state.servers;
        if (!is_selected(s.selected_server_id, m.server_id)) return;
        s.roles = std::move(m.roles);
        // A mask sent for a role is settled once the list shows it (or the role is gone).
        std::erase_if(s.pending_role_permissions, [&](const auto& pending) {
            auto role = std::ranges::find(s.roles, pending.first, &api::Role::role_id);
            return role == s.roles.end() || role->permissions == pending.second;
        });
    }
    Effect operator()(msg::MyCallLoaded& m) { return my_call_loaded(state, std::move(m.call)); }
    void operator()(msg::SubscriptionSelectEvent& m) {
        auto& c = state.conversations;
        if (!is_selected(c.selected_conversation_id, m.conversation_id)) return;
        c.typing_users = std::move(m.names);
        drop_typists_who_wrote(c, state.typing_periods.gone_window, state.now.mono);
    }
    Effect operator()(msg::TrayEventReceived& m) { return tray_event_received(state, std::move(m.event)); }
    void operator()(msg::MyPermissionsLoaded& m) {
        auto& s = state.servers;
        if (is_selected(s.selected_server_id, m.server_id)) s.my_permissions = m.mask;
    }
    // A staff role given or taken while signed in shows at once; a reply for another account
    // (one signed out since) is dropped. The rest of the account stays as this client keeps it.
    Effect operator()(msg::OwnAccountLoaded& m) {
        auto& session = state.connection.session;
        if (!session || session->user_id != m.user.user_id) return Effect::none();
        session->role = std::move(m.user.role);
        session->is_admin = m.user.is_admin;
        session->is_staff = m.user.is_staff;
        Effect noted = own_published_key_seen(state, m.user.public_key);
        const bool staff = session->is_staff || session->is_admin || api::is_staff_role(session->role);
        if (!staff && state.navigation.section == SectionAdmin)
            state.navigation.section = SectionDirect;
        return noted;
    }
};

}  // namespace

Effect reduce_results(AppState& state, ResultMsg msg) {
    // A fetch that was under way at sign-out must not refill the emptied account; images are
    // filed whoever is signed in, as the cache outlives the account, and the tray serves every
    // screen.
    const bool any_phase =
        std::holds_alternative<msg::AuthorizedRequestDone>(msg) || std::holds_alternative<msg::TrayEventReceived>(msg);
    if (!state.connection.session && !any_phase) return Effect::none();
    return std::visit(
        [&](auto& m) -> Effect {
            ResultsHandlers handlers{state};
            if constexpr (std::is_same_v<decltype(handlers(m)), void>) {
                handlers(m);
                return Effect::none();
            } else {
                return handlers(m);
            }
        },
        msg);
}

}  // namespace quorvane::update
