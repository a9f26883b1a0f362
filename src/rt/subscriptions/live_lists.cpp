#include "rt/subscriptions/live_lists.hpp"

#include <array>
#include <memory>
#include <set>
#include <utility>

#include "net/dispatch/friends/dispatch_friends.hpp"
#include "net/dispatch/servers/dispatch_servers.hpp"
#include "rt/subscriptions/delivery.hpp"

namespace quorvane::subscriptions {

namespace {

using W = api::Wakes;
using Handler = bool (*)(std::string_view, api::BackendReply, const AppSender&, std::string_view scope);

template <bool (*Unscoped)(std::string_view, api::BackendReply, const AppSender&)>
bool own_list(std::string_view f, api::BackendReply r, const AppSender& tx, std::string_view) {
    return Unscoped(f, std::move(r), tx);
}

//! A list whose records come straight from its dispatcher (no reply value between): fetches
//! once and posts what came, for the key's id.
using Fetcher = runtime::Task<std::expected<bool, client::Failure>> (*)(client::ApiHandle, AppSender, std::string scope);

struct Member {
    std::string_view key;
    std::string_view function;
    std::string_view scope_arg;  // the argument that carries the key's id; "" for none
    api::Wakes wakes;
    Handler deliver;
    Fetcher fetch = nullptr;  // set: fetched by it instead of through `function` and `deliver`
    bool slow = false;        // refreshed on the slow period
    bool told = false;        // every change comes told: no period's read while the socket stays
};

// A server's members, read as the reply streams in. Their presence is the state's, looked up for
// the rows the column shows ("member-presence:"), so a large server's list arrives at once.
runtime::Task<std::expected<bool, client::Failure>> fetch_members(client::ApiHandle client, AppSender tx,
                                                                  std::string server_id) {
    auto fetching = dispatch_servers::fetch_member_list(std::move(client), server_id);
    auto members = co_await std::move(fetching);
    if (!members) co_return std::unexpected(client::failure_of(std::move(members.error())));
    co_return delivery::deliver_members(std::move(*members), tx, server_id);
}

// The friend suggestions (a page of the members of the user's servers), read as the reply streams
// in. Nothing that presence changes is in them: they are read at sign-in, when the friends page
// opens (the key's scope counts its openings), after a friend request and on the slow period.
runtime::Task<std::expected<bool, client::Failure>> fetch_suggestions(client::ApiHandle client, AppSender tx,
                                                                      std::string) {
    auto fetching = dispatch_friends::fetch_suggestions(std::move(client));
    auto suggestions = co_await std::move(fetching);
    if (!suggestions) co_return std::unexpected(client::failure_of(std::move(suggestions.error())));
    co_return delivery::deliver_suggestions(std::move(*suggestions), tx);
}

using FriendIds = std::set<std::string, std::less<>>;

//! The ids of a delivered friends list, when the reply is one.
void remember_friends(FriendIds& ids, const api::BackendReply& r) {
    if (r.kind != api::BackendReply::Kind::Value) return;
    ids.clear();
    if (const auto* rows = r.value.as_array())
        for (const auto& row : *rows)
            if (const auto* id = row.find("userId"); id && id->as_string()) ids.insert(*id->as_string());
}

// The friends list read again for the names and pictures, the friends of `kept` not looked up
// (what the state holds of them stands), every other one, a new one too, looked up.
runtime::Task<std::expected<bool, client::Failure>> fetch_friends_beside(client::ApiHandle client, AppSender tx,
                                                                         std::shared_ptr<FriendIds> ids,
                                                                         FriendIds kept) {
    auto reading = dispatch_friends::list_friends_beside(std::move(client), std::move(kept));
    client::Outcome outcome = co_await std::move(reading);
    if (is_rate_limited(outcome)) {
        client::Failure limited{client::Failure::Kind::RateLimited, "429", 429};
        co_return std::unexpected(std::move(limited));
    }
    if (!outcome) co_return std::unexpected(std::move(outcome.error()));
    remember_friends(*ids, *outcome);
    co_return delivery::deliver_friend_names("friends:listFriends", std::move(*outcome), tx);
}

constexpr auto members = std::to_array<Member>({
    {"friends-subscription", "friends:listFriends", "", W::FriendLists | W::Friends, own_list<delivery::deliver_friends>},
    {"requests-subscription", "friends:listIncomingRequests", "", W::FriendLists,
     own_list<delivery::deliver_incoming_requests>},
    {"outgoing-requests-subscription", "friends:listOutgoingRequests", "", W::FriendLists,
     own_list<delivery::deliver_outgoing_requests>},
    {"social-stats-subscription", "friends:socialStats", "", W::FriendLists, own_list<delivery::deliver_social_stats>},
    {"suggestions-subscription", "friends:suggestPeople", "", W::FriendLists, nullptr, fetch_suggestions, true},
    {"blocked-subscription", "friends:listBlocked", "", W::FriendLists, own_list<delivery::deliver_blocked_users>},
    {"conversations-subscription", "conversations:listMyConversations", "", W::Conversations,
     own_list<delivery::deliver_conversations>},
    {"servers-subscription", "servers:listMyServers", "", W::MyServers, own_list<delivery::deliver_my_servers>},
    {"account-subscription", "auth:me", "", W::Account, own_list<delivery::deliver_own_account>},
    {"admin-users-subscription", "admin:listUsers", "", W::None, own_list<delivery::deliver_admin_users>},
    // A server's lists read its detail, which holds every member: the backend tells each change of
    // them by a frame naming the server, so the period reads them only when frames may be lost.
    {"channels-subscription", "servers:listChannels", "serverId", W::ServerLists, delivery::deliver_channels, nullptr,
     false, true},
    {"members-subscription", "servers:listMembers", "serverId", W::MemberList | W::ServerLists, nullptr, fetch_members,
     false, true},
    {"roles-subscription", "roles:listRoles", "serverId", W::ServerLists, delivery::deliver_roles, nullptr, false, true},
    {"my-perms-subscription", "roles:myPermissions", "serverId", W::ServerLists, delivery::deliver_my_permissions,
     nullptr, false, true},
    {"voice-users-subscription", "voice:listInChannel", "conversationId", W::VoiceRoom,
     delivery::deliver_voice_participants},
    {"messages-subscription", "messages:list", "conversationId", W::Messages, delivery::deliver_messages},
    {"pins-subscription", "messages:listPinned", "conversationId", W::Messages,
     delivery::deliver_pinned_messages},
});

}  // namespace

std::optional<LiveQuery> live_query(std::string_view key_prefix, std::string scope) {
    for (const Member& m : members) {
        if (m.key != key_prefix) continue;
        LiveQuery q;
        q.function = std::string(m.function);
        if (!m.scope_arg.empty()) q.args.emplace(std::string(m.scope_arg), api::BackendValue(scope));
        q.wakes = m.wakes;
        q.slow = m.slow;
        q.told = m.told;
        if (m.fetch != nullptr) {
            q.fetch = [fetch = m.fetch, scope](client::ApiHandle client, AppSender tx) {
                return fetch(std::move(client), std::move(tx), scope);
            };
        } else {
            q.deliver = [deliver = m.deliver, scope](std::string_view f, api::BackendReply r, const AppSender& tx) {
                return deliver(f, std::move(r), tx, scope);
            };
        }
        if (m.key == "friends-subscription") {
            // The friends of the list delivered last: a notice naming one of them without a name
            // has the list read again, since their name or picture may be what changed. That read
            // looks none of them up: the notices' look-ups bring the presence of those they name.
            auto ids = std::make_shared<FriendIds>();
            // The friends that notices named since the list's last read of every presence: each
            // notice had them looked up, so the period's read leaves them out.
            auto looked_up = std::make_shared<FriendIds>();
            q.deliver = [ids, looked_up](std::string_view f, api::BackendReply r, const AppSender& tx) {
                remember_friends(*ids, r);
                looked_up->clear();
                return delivery::deliver_friends(f, std::move(r), tx);
            };
            q.concerned = [ids](const api::ChangeNotice& notice) {
                return !notice.user_id.empty() && !notice.display_name && ids->contains(notice.user_id);
            };
            q.concerned_fetch = [ids](client::ApiHandle client, AppSender tx) {
                return fetch_friends_beside(std::move(client), std::move(tx), ids, *ids);
            };
            q.renew_wakes = api::Wakes::MemberPresence;
            q.renew = [ids, looked_up](const api::ChangeNotice& notice) {
                if (ids->contains(notice.user_id)) looked_up->insert(notice.user_id);
            };
            q.period_fetch = [ids, looked_up](client::ApiHandle client, AppSender tx) {
                return fetch_friends_beside(std::move(client), std::move(tx), ids, std::exchange(*looked_up, {}));
            };
        }
        if (m.key == "messages-subscription") {
            // The page delivered last lives as long as the query, to compare the next one with.
            auto memory = std::make_shared<delivery::MessagePageMemory>();
            q.deliver = [memory, scope](std::string_view f, api::BackendReply r, const AppSender& tx) {
                return delivery::deliver_messages(f, std::move(r), tx, scope, *memory);
            };
            // A page that does not come is said in the chat.
            q.failed = [scope](const client::Failure& failure, const AppSender& tx) {
                return delivery::messages_page_failed(failure, tx, scope);
            };
        }
        q.scope = std::move(scope);
        return q;
    }
    return std::nullopt;
}

LiveQuery peer_invite_query(std::string conversation_id, std::string peer_user_id,
                            std::shared_ptr<peer::InviteWaits> waits) {
    LiveQuery q;
    if (waits) {
        q.eager = [waits, peer_user_id] { return waits->fresh(peer_user_id); };
        q.eager_told = [waits](std::function<void()> told) { return waits->listen(std::move(told)); };
        // A presence change may be the host coming online, with a new invite on its way.
        q.renew_wakes = api::Wakes::Friends | api::Wakes::MemberPresence;
        q.renew = [waits, peer_user_id](const api::ChangeNotice& notice) {
            // Another user's presence says nothing of this host.
            if (notice.user_id.empty() || notice.user_id == peer_user_id) waits->renew(peer_user_id);
        };
    }
    q.function = "peer:getInvite";
    q.args.emplace("conversationId", api::BackendValue(conversation_id));
    q.scope = std::move(conversation_id);
    // The memory of what was posted lives as long as the task's query.
    auto memory = std::make_shared<delivery::InviteWatchState>(delivery::InviteWatchState{std::move(peer_user_id), {}});
    q.deliver = [memory](std::string_view f, api::BackendReply r, const AppSender& tx) {
        return delivery::deliver_peer_invite(f, std::move(r), *memory, tx);
    };
    return q;
}

}  // namespace quorvane::subscriptions
