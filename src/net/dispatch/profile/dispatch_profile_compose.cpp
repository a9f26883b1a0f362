// The profile card: composed from the own user, the friend list, the pending requests and the
// user's presence, each asked only when the steps before call for it.
#include "net/dispatch/profile/dispatch_profile.hpp"
#include "records/value/json_readers.hpp"
#include "records/request_records.hpp"
#include "records/value/value_readers.hpp"
#include "util/recent_activity.hpp"

namespace quorvane::dispatch_profile {

namespace {

using namespace dispatch;

//! The member under the first of `keys` that is present (of any kind), else `value` itself.
const RestValue& present_member_or_self(const RestValue& value, api::Keys keys) {
    for (auto key : keys)
        if (const RestValue* member = api::rest_member(value, key)) return *member;
    return value;
}

bool staff_role(const RestValue& user) {
    const std::string role = api::value_get_string(user, "role");
    return role == "owner" || role == "admin";
}

//! The working values of one composition.
struct Card {
    std::string target_id;
    bool viewer_is_staff = false;
    std::string username, display_name, avatar_color, avatar_key, banner_key, status_message, bio;
    std::string nickname, private_note, request_id;
    std::string relation = "none";
    bool is_friend = false, is_staff = false, favorite = false;
    std::int64_t last_seen_at = 0;
    std::string presence = "offline";
    std::string activity;

    void take_texts(const RestValue& user) {
        username = api::value_get_string(user, "username");
        display_name = api::value_get_string(user, "display_name");
        avatar_color = api::value_get_string(user, "avatar_color");
        avatar_key = api::value_get_string(user, "avatar_storage_key");
        banner_key = api::value_get_string(user, "profile_banner_storage_key");
        status_message = api::value_get_string(user, "status_message");
        bio = api::value_get_string(user, "bio");
    }
};

//! The friend entry of the target, when the friend list holds one.
void find_friend(Card& card, const RestValue& reply) {
    for (const auto& entry : api::json_first_array(reply, {"friends"})) {
        const RestValue& subject = present_member_or_self(entry, {"user", "friend"});
        if (api::json_first_string(subject, {"id", "user_id", "userId"}) != card.target_id) continue;
        card.take_texts(subject);
        card.is_staff = staff_role(subject);
        card.is_friend = true;
        card.relation = "friends";
        const RestValue& meta = present_member_or_self(entry, {"meta", "friend_meta"});
        card.favorite = api::json_first_bool(meta, {"favorite"}, false);
        card.nickname = api::json_first_string(meta, {"nickname"});
        card.private_note = api::json_first_string(meta, {"private_note", "privateNote"});
        return;
    }
}

//! A pending request between the viewer and the target: outgoing ones first.
void find_request(Card& card, const RestValue& reply) {
    for (const auto& [key, relation] : {std::pair{"outgoing", "outgoing"}, std::pair{"incoming", "incoming"}}) {
        const RestValue* entries = api::rest_member(reply, key);
        if (!entries || !entries->is_array()) continue;
        for (const auto& entry : *entries) {
            if (!api::request_involves_user(entry, card.target_id)) continue;
            card.relation = relation;
            card.request_id = api::value_get_string(entry, "id");
            return;
        }
    }
}

void take_presence(Card& card, const RestValue& presence, std::int64_t now_ms) {
    card.last_seen_at = api::saturating_i64(api::json_first_number_strict(presence, {"last_seen_at", "lastSeenAt"}));
    const std::string status = api::json_first_string(presence, {"status", "presence_status", "presenceStatus"});
    card.activity = api::json_first_string(presence, {"activity", "custom_activity", "customActivity", "game"});
    card.presence = card_presence(status, card.last_seen_at, now_ms);
}

BackendObject card_object(const client::ApiClient& client, const Card& card) {
    auto url = [&](const std::string& key) { return key.empty() ? std::string() : client::file_url(client, key); };
    return BackendObject{
        {"userId", card.target_id},
        {"username", card.username},
        {"displayName", card.display_name},
        {"avatarColor", card.avatar_color},
        {"avatarImageUrl", url(card.avatar_key)},
        {"profileBannerUrl", url(card.banner_key)},
        {"statusMessage", card.status_message},
        {"bio", card.bio},
        {"lastSeenAt", static_cast<double>(card.last_seen_at)},
        {"presence", card.presence},
        {"activity", card.activity},
        {"activityIcon", ""},
        {"isStaff", card.is_staff},
        {"isFriend", card.is_friend},
        {"canSupportDm", card.viewer_is_staff || card.is_staff},
        {"relation", card.relation},
        {"requestId", card.request_id},
        {"mutualServers", BackendArray{}},
        {"favorite", card.favorite},
        {"nickname", card.nickname},
        {"privateNote", card.private_note},
    };
}

}  // namespace

std::string card_presence(std::string_view status, std::int64_t last_seen_at, std::int64_t now) {
    if (status == "dnd" || status == "idle") return std::string(status);
    // "offline" is the backend's word that the user has gone, however recently they were seen.
    if (status == "invisible" || status == "offline") return "offline";
    return util::seen_recently(last_seen_at, now) ? "online" : "offline";
}

Task<Outcome> get_profile(Call& call) {
    Card card;
    card.target_id = call.args().maybe_text("userId").value_or("");

    auto me = co_await call.send(Method::Get, "/users/me");
    if (!me) co_return call.fail(std::move(me.error()));
    const RestValue& own = present_member_or_self(*me, {"user"});
    const std::string own_id = api::value_get_string(own, "id");
    card.viewer_is_staff = staff_role(own);

    if (!card.target_id.empty() && card.target_id == own_id) {
        card.relation = "self";
        card.take_texts(own);
        card.is_staff = card.viewer_is_staff;
        const std::string status = api::value_get_string(own, "presence_status");
        card.presence = status.empty() ? "online" : status;
        card.last_seen_at = call.now_ms();
        card.activity = api::json_first_string(own, {"activity", "custom_activity", "customActivity"});
        co_return BackendReply::ok(card_object(*call.client(), card));
    }

    // Failures of the requests below only leave their part of the card empty (the row's lookup mapping).
    auto friends = co_await call.send(Method::Get, "/friends");
    if (friends) {
        find_friend(card, *friends);
    } else if (auto ended = call.settle(std::move(friends.error()), Role::Lookup)) {
        co_return std::move(*ended);
    }

    if (card.relation != "friends") {
        auto requests = co_await call.send(Method::Get, "/friends/requests");
        if (requests) {
            find_request(card, *requests);
        } else if (auto ended = call.settle(std::move(requests.error()), Role::Lookup)) {
            co_return std::move(*ended);
        }
    }

    auto presence =
        co_await call.send(Method::Get, "/presence/" + client::path_segment(card.target_id));
    if (presence) {
        take_presence(card, *presence, call.now_ms());
    } else if (auto ended = call.settle(std::move(presence.error()), Role::Lookup)) {
        co_return std::move(*ended);
    }

    co_return BackendReply::ok(card_object(*call.client(), card));
}

Task<Outcome> build_profile(client::ApiHandle client, BackendObject args) {
    Call call(*find_row(rows(), "profile", "getProfile"), std::move(client), std::move(args));
    auto outcome = co_await get_profile(call);
    co_return outcome;
}

}  // namespace quorvane::dispatch_profile
