#include "rt/subscriptions/live_lists.hpp"

#include <array>
#include <memory>

#include "rt/subscriptions/delivery.hpp"

namespace quorvane::subscriptions {

bool friend_event(const ws::RealtimeFrame& f, std::string_view) {
    return f.type.starts_with("friend_request.") || f.type == "presence";
}

bool conversation_list_event(const ws::RealtimeFrame& f, std::string_view) {
    return f.type == "message.new" || f.type.starts_with("member.") || f.type.starts_with("channel.");
}

bool server_list_event(const ws::RealtimeFrame& f, std::string_view) {
    return f.type == "member.join" || f.type == "member.kick" || f.type == "member.leave" ||
           f.type == "server.updated";
}

bool server_event(const ws::RealtimeFrame& f, std::string_view server_id) {
    if (!f.type.starts_with("channel.") && !f.type.starts_with("member.") && f.type != "server.updated") {
        return false;
    }
    // "server_id" wins when present; a frame that names no server (or not as a text) concerns all.
    if (!f.payload.is_object()) return true;
    auto it = f.payload.find("server_id");
    if (it == f.payload.end()) it = f.payload.find("serverId");
    if (it == f.payload.end() || !it->is_string()) return true;
    return it->get_ref<const std::string&>() == server_id;
}

bool member_event(const ws::RealtimeFrame& f, std::string_view server_id) {
    return f.type == "presence" || server_event(f, server_id);
}

bool message_event(const ws::RealtimeFrame& f, std::string_view conversation_id) {
    return (f.type.starts_with("message.") || f.type.starts_with("reaction.")) && f.channel == conversation_id;
}

bool voice_event(const ws::RealtimeFrame& f, std::string_view conversation_id) {
    return (f.type == "voice.join" || f.type == "voice.leave") && f.channel == conversation_id;
}

namespace {

using Handler = bool (*)(std::string_view, api::BackendReply, const AppSender&, std::string_view scope);

template <bool (*Unscoped)(std::string_view, api::BackendReply, const AppSender&)>
bool own_list(std::string_view f, api::BackendReply r, const AppSender& tx, std::string_view) {
    return Unscoped(f, std::move(r), tx);
}

struct Member {
    std::string_view key;
    std::string_view function;
    std::string_view scope_arg;  // the argument that carries the key's id; "" for none
    FrameFilter filter;
    Handler deliver;
};

constexpr auto members = std::to_array<Member>({
    {"friends-subscription", "friends:listFriends", "", friend_event, own_list<delivery::deliver_friends>},
    {"requests-subscription", "friends:listIncomingRequests", "", friend_event,
     own_list<delivery::deliver_incoming_requests>},
    {"outgoing-requests-subscription", "friends:listOutgoingRequests", "", friend_event,
     own_list<delivery::deliver_outgoing_requests>},
    {"social-stats-subscription", "friends:socialStats", "", friend_event, own_list<delivery::deliver_social_stats>},
    {"suggestions-subscription", "friends:suggestPeople", "", friend_event, own_list<delivery::deliver_suggestions>},
    {"blocked-subscription", "friends:listBlocked", "", friend_event, own_list<delivery::deliver_blocked_users>},
    {"conversations-subscription", "conversations:listMyConversations", "", conversation_list_event,
     own_list<delivery::deliver_conversations>},
    {"servers-subscription", "servers:listMyServers", "", server_list_event, own_list<delivery::deliver_my_servers>},
    {"admin-users-subscription", "admin:listUsers", "", nullptr, own_list<delivery::deliver_admin_users>},
    {"channels-subscription", "servers:listChannels", "serverId", server_event, delivery::deliver_channels},
    {"members-subscription", "servers:listMembers", "serverId", member_event, delivery::deliver_members},
    {"roles-subscription", "roles:listRoles", "serverId", server_event, delivery::deliver_roles},
    {"my-perms-subscription", "roles:myPermissions", "serverId", server_event, delivery::deliver_my_permissions},
    {"voice-users-subscription", "voice:listInChannel", "conversationId", voice_event,
     delivery::deliver_voice_participants},
    {"messages-subscription", "messages:list", "conversationId", message_event, delivery::deliver_messages},
    {"pins-subscription", "messages:listPinned", "conversationId", message_event,
     delivery::deliver_pinned_messages},
});

}  // namespace

std::optional<LiveQuery> live_query(std::string_view key_prefix, std::string scope) {
    for (const Member& m : members) {
        if (m.key != key_prefix) continue;
        LiveQuery q;
        q.function = std::string(m.function);
        if (!m.scope_arg.empty()) q.args.emplace(std::string(m.scope_arg), api::BackendValue(scope));
        q.filter = m.filter;
        q.deliver = [deliver = m.deliver, scope](std::string_view f, api::BackendReply r, const AppSender& tx) {
            return deliver(f, std::move(r), tx, scope);
        };
        if (m.key == "messages-subscription") {
            // The page delivered last lives as long as the query, to compare the next one with.
            auto memory = std::make_shared<delivery::MessagePageMemory>();
            q.deliver = [memory, scope](std::string_view f, api::BackendReply r, const AppSender& tx) {
                return delivery::deliver_messages(f, std::move(r), tx, scope, *memory);
            };
        }
        q.scope = std::move(scope);
        return q;
    }
    return std::nullopt;
}

LiveQuery peer_invite_query(std::string conversation_id, std::string peer_user_id) {
    LiveQuery q;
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
