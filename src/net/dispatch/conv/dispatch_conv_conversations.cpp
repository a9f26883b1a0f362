// The conversations functions of the conversation dispatcher: the sidebar's list, one
// conversation's record, opening direct, group and support conversations, marking read and the
// members' read positions.
#include "records/conversation_records.hpp"
#include "net/dispatch/conv/dispatch_conv_functions.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::dispatch_conv {

namespace {

using namespace dispatch;

//! A REST time that may be seconds or milliseconds, as milliseconds; 0 when not positive.
double time_ms(double x) {
    if (!(x > 0)) return 0;
    return x < 100'000'000'000.0 ? api::round_half_away(x * 1000) : x;
}

BackendValue conversation(const RestValue& e) {
    auto title = api::json_path_text(e, {"title", "name", "peer_display_name"});
    if (title.empty()) title = "Chat";
    const double last_message_at = time_ms(api::json_path_number(e, {"last_message_at", "lastMessageAt"}));
    const auto* unread = api::rest_member(e, "unread");
    // The read position is compared as the backend gives it.
    const bool is_unread = unread && unread->is_boolean()
                               ? unread->get<bool>()
                               : last_message_at > api::json_path_number(e, {"last_read_at", "lastReadAt"});
    const bool is_support =
        api::json_path_bool(e, {"is_support", "isSupport", "is_system", "isSystem"}) || api::is_support_title(title);

    BackendObject o{
        {"conversationId", api::json_path_text(e, {"conversation_id", "id"})},
        {"kind", api::json_path_text(e, {"kind"})},
        {"title", std::move(title)},
        {"lastMessageAt", last_message_at},
        {"unread", is_unread},
        {"mentionCount", api::json_path_number(e, {"mention_count", "mentionCount"})},
        {"isSupport", is_support},
    };
    if (auto peer = api::json_path_text(e, {"peer_user_id", "peer_id", "peerUserId"}); !peer.empty())
        o.emplace("peerUserId", std::move(peer));
    // A channel's entry may name its server, which a notification of it opens.
    if (auto server = api::json_path_text(e, {"server_id", "serverId"}); !server.empty())
        o.emplace("serverId", std::move(server));
    return o;
}

BackendValue read_state(const RestValue& member) {
    auto name = api::json_path_text(member, {"display_name", "displayName", "user.display_name"});
    return BackendObject{
        {"userId", api::json_path_text(member, {"user_id", "userId", "id", "user.id"})},
        {"displayName", name.empty() ? std::string("Unknown") : std::move(name)},
        {"lastReadAt", api::json_path_number(member, {"last_read_at", "lastReadAt"})},
    };
}

//! POSTs `body` to a creating path and answers the id of the conversation it names.
Task<Outcome> create(Call& c, std::string path, RestValue body) {
    auto reply = co_await c.send(Method::Post, std::move(path), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    auto id = api::rest_conversation_id(*reply);
    if (!id) co_return std::unexpected(Failure{Failure::Kind::BadReply, std::move(id.error())});
    co_return BackendReply::ok(std::move(*id));
}

}  // namespace

Task<Outcome> list_my_conversations(Call& c) {
    auto reply = co_await c.send(Method::Get, "/conversations");
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray out;
    for (const auto& e : api::json_first_array(*reply, {"conversations", "items"}))
        if (e.is_object()) out.push_back(conversation(e));
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> get_or_create_direct(Call& c) {
    return create(c, "/conversations/direct", json_body("userId", c.args().text("friendUserId")));
}

Task<Outcome> create_group(Call& c) {
    return create(c, "/conversations/group",
                  json_body("name", c.args().text("name"), "userIds", c.args().texts("memberUserIds")));
}

// Without a peer the backend picks the staff member. Guessing one from a user search would
// hand the user's support conversation to whoever registered a name that looks like staff.
Task<Outcome> open_support_dm(Call& c) {
    const auto peer = c.args().text("peerUserId");
    return create(c, "/conversations/support", peer.empty() ? json_body() : json_body("userId", peer));
}

Task<Outcome> mark_read(Call& c) {
    const auto id = c.args().text("conversationId");
    if (id.empty()) co_return ok();
    auto outcome = co_await request_for(c, Method::Patch, "/conversations/" + client::path_segment(id) + "/read");
    co_return outcome;
}

// A conversation's own record: a backend names a channel's server there even where its list
// leaves the server out.
Task<Outcome> get_conversation(Call& c) {
    auto reply = co_await c.send(Method::Get, "/conversations/" + c.args().segment("conversationId"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    const RestValue* record = api::rest_member(*reply, "conversation");
    co_return BackendReply::ok(conversation(record && record->is_object() ? *record : *reply));
}

Task<Outcome> read_states(Call& c) {
    auto reply = co_await c.send(Method::Get, "/conversations/" + c.args().segment("conversationId"));
    if (!reply) co_return c.fail(std::move(reply.error()));
    BackendArray out;
    for (const auto& m : api::json_first_array(*reply, {"members"}))
        if (m.is_object()) out.push_back(read_state(m));
    co_return BackendReply::ok(std::move(out));
}

}  // namespace quorvane::dispatch_conv
