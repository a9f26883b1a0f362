#include "rt/subscriptions/delivery.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "records/value/value_readers.hpp"
#include "util/log.hpp"
#include "util/time_text.hpp"

namespace quorvane::delivery {

namespace {

using api::BackendObject;
using api::BackendReply;

// The common frame: an error reply writes its line and yields nothing; a value goes on.
std::optional<api::BackendValue> value_or_log(std::string_view function, BackendReply reply) {
    if (reply.kind == BackendReply::Kind::Value) return std::move(reply.value);
    const std::string detail =
        reply.kind == BackendReply::Kind::ErrorMessage ? reply.message : api::debug_string(reply.value);
    log::line("[net] " + std::string(function) + " returned an error (state kept): " + detail);
    return std::nullopt;
}

bool push(const AppSender& tx, ResultMsg msg) { return tx.send(StateMsg(std::move(msg))); }

template <class Record, class Decode>
std::vector<Record> decode_items(api::BackendValue value, Decode decode) {
    std::vector<Record> out;
    for (const auto& object : api::value_array_items(BackendReply::ok(std::move(value)))) out.push_back(decode(object));
    return out;
}

// The number rule: Int64 or Float64 as a double, anything else 0, then clamped to 32 bits.
std::uint32_t member_u32(const BackendObject& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return 0;
    if (const auto* i = it->second.as_int64()) return api::clamp_u32(static_cast<double>(*i));
    if (const auto* d = it->second.as_float64()) return api::clamp_u32(*d);
    return 0;
}

// The list rule: Object items decoded in order, anything else dropped; a non-array is an empty list.
template <class Msg, class Record, class Decode, class... Scope>
bool list_handler(std::string_view function, BackendReply reply, const AppSender& tx, Decode decode,
                  Scope... scope) {
    auto value = value_or_log(function, std::move(reply));
    if (!value) return true;
    return push(tx, Msg{decode_items<Record>(std::move(*value), decode), std::string(scope)...});
}

// Invite expiries come in the publisher's unit: small values are seconds, as elsewhere.
std::int64_t expiry_ms(double expires_at) {
    return expires_at > 0 && expires_at < 1e11 ? api::saturating_i64(api::round_half_away(expires_at * 1000))
                                               : api::saturating_i64(expires_at);
}

}  // namespace

bool deliver_pinned_messages(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    // Pinned rows carry their text as "snippet", not "body": they have a decoder of their own.
    return list_handler<msg::PinnedMessagesLoaded, api::Message>(f, std::move(r), tx, api::decode_pinned_message,
                                                                 scope);
}
bool deliver_roles(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    return list_handler<msg::RolesLoaded, api::Role>(f, std::move(r), tx, api::decode_role, scope);
}
bool deliver_blocked_users(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::BlockedUsersLoaded, api::UserBrief>(f, std::move(r), tx, api::decode_user_brief);
}
bool deliver_friends(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::FriendsLoaded, api::Friend>(f, std::move(r), tx, api::decode_friend);
}
bool deliver_friend_names(std::string_view f, BackendReply r, const AppSender& tx) {
    auto value = value_or_log(f, std::move(r));
    if (!value) return true;
    return push(tx, msg::FriendsLoaded{decode_items<api::Friend>(std::move(*value), api::decode_friend), false});
}
bool deliver_members(std::vector<api::Member> members, const AppSender& tx, std::string_view scope) {
    return push(tx, msg::MembersLoaded{std::move(members), std::string(scope)});
}
bool deliver_my_servers(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::MyServersLoaded, api::Server>(f, std::move(r), tx, api::decode_server);
}
bool deliver_channels(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    return list_handler<msg::ChannelsLoaded, api::Channel>(f, std::move(r), tx, api::decode_channel, scope);
}
bool deliver_messages(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    MessagePageMemory none;
    return deliver_messages(f, std::move(r), tx, scope, none);
}
bool deliver_messages(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope,
                      MessagePageMemory& memory) {
    auto value = value_or_log(f, std::move(r));
    if (!value) return true;
    auto page = std::make_shared<const std::vector<api::Message>>(
        decode_items<api::Message>(std::move(*value), api::decode_message));
    msg::MessagesLoaded loaded{{}, std::string(scope), page};
    if (memory.last) {
        const auto differ = std::ranges::mismatch(*memory.last, *page).in1;
        loaded.kept = static_cast<std::size_t>(differ - memory.last->begin());
        loaded.follows = memory.last.get();
    }
    memory.last = std::move(page);
    return push(tx, std::move(loaded));
}
bool messages_page_failed(const client::Failure& failure, const AppSender& tx, std::string_view scope) {
    // Said by its kind, never a status code; the log has the failure's own text.
    using K = client::Failure::Kind;
    const auto kind = failure.kind;
    const PageFailure why = kind == K::Refused || kind == K::RateLimited        ? PageFailure::Refused
                            : kind == K::BadReply                               ? PageFailure::Unreadable
                            : kind == K::Local                                  ? PageFailure::NotAsked
                            : failure.cause == client::Failure::Cause::TooLarge ? PageFailure::TooLarge
                                                                                : PageFailure::NoAnswer;
    return push(tx, msg::MessagesPageFailed{std::string(scope), why});
}
bool deliver_incoming_requests(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::IncomingRequestsLoaded, api::IncomingFriendRequest>(f, std::move(r), tx,
                                                                                 api::decode_incoming_request);
}
bool deliver_admin_users(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::AdminUsersLoaded, api::AdminUser>(f, std::move(r), tx, api::decode_admin_user);
}
bool deliver_suggestions(std::vector<api::FriendSuggestion> suggestions, const AppSender& tx) {
    return push(tx, msg::SuggestionsLoaded{std::move(suggestions)});
}
bool deliver_voice_participants(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    return list_handler<msg::VoiceParticipantsLoaded, api::UserBrief>(f, std::move(r), tx, api::decode_user_brief, scope);
}
bool deliver_conversations(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::ConversationsLoaded, api::Conversation>(f, std::move(r), tx, api::decode_conversation);
}
bool deliver_outgoing_requests(std::string_view f, BackendReply r, const AppSender& tx) {
    return list_handler<msg::OutgoingRequestsLoaded, api::OutgoingFriendRequest>(f, std::move(r), tx,
                                                                                 api::decode_outgoing_request);
}

bool deliver_my_permissions(std::string_view f, BackendReply r, const AppSender& tx, std::string_view scope) {
    auto value = value_or_log(f, std::move(r));
    const auto* object = value ? value->as_object() : nullptr;
    if (!object) return true;
    return push(tx, msg::MyPermissionsLoaded{member_u32(*object, "permissions"), std::string(scope)});
}

bool deliver_own_account(std::string_view f, BackendReply r, const AppSender& tx) {
    auto value = value_or_log(f, std::move(r));
    if (!value) return true;
    auto user = api::decode_own_user(BackendReply::ok(std::move(*value)));
    if (!user) {
        log::line("[net] " + std::string(f) + " gave no account (state kept): " + user.error());
        return true;
    }
    return push(tx, msg::OwnAccountLoaded{std::move(*user)});
}

bool deliver_social_stats(std::string_view f, BackendReply r, const AppSender& tx) {
    auto value = value_or_log(f, std::move(r));
    const auto* object = value ? value->as_object() : nullptr;
    if (!object) return true;
    return push(tx, msg::SocialStatsLoaded{SocialStats{
                        member_u32(*object, "friendsTotal"), member_u32(*object, "friendsOnline"),
                        member_u32(*object, "incomingPending"), member_u32(*object, "outgoingPending")}});
}

bool deliver_peer_invite(std::string_view f, BackendReply r, InviteWatchState& state, const AppSender& tx,
                         std::int64_t now_ms) {
    auto value = value_or_log(f, std::move(r));
    if (!value || !value->as_object()) return true;
    auto member = [&](std::string_view key) { return value->find(key); };
    const auto* is_host = member("isHost") ? member("isHost")->as_bool() : nullptr;
    if (is_host && *is_host) return true;

    const auto* host = member("hostUserId") ? member("hostUserId")->as_string() : nullptr;
    if (!host || state.peer_user_id.empty() || *host != state.peer_user_id) return true;
    const double expires_at = api::value_get_number(*value->as_object(), "expiresAt").value_or(0);
    if (expires_at > 0 && expiry_ms(expires_at) <= now_ms) return true;

    const auto* payload = member("invitePayload") ? member("invitePayload")->as_string() : nullptr;
    if (!payload || payload->empty() || *payload == state.last_payload) return true;
    state.last_payload = *payload;
    return push(tx, msg::PeerInviteLoaded{state.peer_user_id, *payload});
}

bool deliver_peer_invite(std::string_view f, BackendReply r, InviteWatchState& state, const AppSender& tx) {
    return deliver_peer_invite(f, std::move(r), state, tx, util::now_millis());
}

}  // namespace quorvane::delivery
