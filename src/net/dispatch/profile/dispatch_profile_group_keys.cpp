// The groupKeys functions: one sealed copy of a group conversation's key per member, carried
// between the devices of its members.
#include "net/dispatch/profile/dispatch_profile.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::dispatch_profile {

namespace {

using namespace dispatch;

std::string key_packages_path(const Call& call) {
    return "/conversations/" + call.args().segment("conversationId") + "/key-packages";
}

std::string conversation_path(const Call& call) {
    return "/conversations/" + call.args().segment("conversationId");
}

//! The PUT body of one package item; a member that is missing or not a String goes as "".
RestValue package_body(std::int64_t epoch, const BackendObject& item) {
    auto text = [&](std::string_view key) { return Args(item).text(key); };
    return RestValue{
        {"epoch", epoch},
        {"userId", text("userId")},
        {"sealedKey", text("sealedKey")},
        {"ephPublicKey", text("ephPublicKey")},
    };
}

//! The conversation record of a GET /conversations/<id> reply.
const RestValue& conversation_record(const RestValue& reply) {
    const RestValue* conversation = api::rest_member(reply, "conversation");
    return conversation ? *conversation : reply;
}

}  // namespace

Task<Outcome> my_package(Call& call) {
    auto reply = co_await call.send(Method::Get, key_packages_path(call));
    if (!reply) co_return call.fail(std::move(reply.error()));
    auto package = api::newest_key_package(*reply);
    if (!package) co_return BackendReply::ok(nullptr);
    const double epoch = static_cast<double>(package->epoch);
    co_return BackendReply::ok(BackendObject{
        {"epoch", epoch},
        {"sealedKey", std::move(package->sealed_key)},
        {"ephPublicKey", std::move(package->eph_public_key)},
        {"conversationEpoch", epoch},
    });
}

Task<Outcome> publish_packages(Call& call) {
    const double epoch = call.args().number("epoch").value_or(1);
    const BackendArray* packages = call.args().array("packages");
    if (!packages || packages->empty()) co_return BackendReply::error_message("No key packages");

    // `created` is true only when this call published every package itself: a package that
    // already exists for this epoch (409) means another device bootstrapped first, and a list
    // without any package object published nothing.
    bool sent_any = false;
    for (const auto& item : *packages) {
        const auto* package = item.as_object();
        if (!package) continue;
        auto put = co_await call.send(Method::Put, key_packages_path(call),
                                                 package_body(api::saturating_i64(epoch), *package));
        if (!put) {
            auto ended = call.settle(std::move(put.error()));
            if (ended) co_return std::move(*ended);
            co_return BackendReply::ok(BackendObject{{"epoch", epoch}, {"created", false}});
        }
        sent_any = true;
    }
    co_return BackendReply::ok(BackendObject{{"epoch", epoch}, {"created", sent_any}});
}

Task<Outcome> share_with_members(Call& call) {
    auto reply = co_await call.send(Method::Get, conversation_path(call));
    if (!reply) co_return call.fail(std::move(reply.error()), Role::Lookup);
    const double key_epoch = api::json_first_number_strict(conversation_record(*reply), {"key_epoch", "keyEpoch"});
    if (!(key_epoch >= 1)) co_return BackendReply::error_message("No group key yet — bootstrap first");

    double shared = 0;
    if (const BackendArray* packages = call.args().array("packages")) {
        for (const auto& item : *packages) {
            const auto* package = item.as_object();
            if (!package) continue;
            auto put = co_await call.send(Method::Put, key_packages_path(call),
                                                     package_body(api::saturating_i64(key_epoch), *package));
            if (put) {
                shared += 1;
                continue;
            }
            auto ended = call.settle(std::move(put.error()));
            if (ended) co_return std::move(*ended);
        }
    }
    co_return BackendReply::ok(BackendObject{{"shared", shared}, {"epoch", key_epoch}});
}

Task<Outcome> list_member_public_keys(Call& call) {
    auto reply = co_await call.send(Method::Get, conversation_path(call));
    if (!reply) co_return call.fail(std::move(reply.error()));
    const RestValue& conversation = conversation_record(*reply);

    // Only group chats and server channels carry group keys; an untyped record counts as a group.
    const std::string kind = api::json_first_string(conversation, {"kind", "type"});
    if (!kind.empty() && kind != "channel" && kind != "group")
        co_return BackendReply::ok(BackendObject{{"epoch", 0.0}, {"members", BackendArray{}}});

    BackendArray members;
    if (const RestValue* entries = api::rest_member(conversation, "members"); entries && entries->is_array()) {
        for (const auto& entry : *entries) {
            const RestValue* user_member = api::rest_member(entry, "user");
            const RestValue& user = user_member ? *user_member : entry;
            std::string user_id = api::json_first_string(user, {"id", "user_id", "userId"});
            if (user_id.empty()) continue;
            members.emplace_back(BackendObject{
                {"userId", std::move(user_id)},
                {"publicKey", api::json_first_string(user, {"public_key", "publicKey"})},
            });
        }
    }
    co_return BackendReply::ok(BackendObject{
        {"epoch", api::json_first_number_strict(conversation, {"key_epoch", "keyEpoch"})},
        {"members", std::move(members)},
    });
}

std::expected<GroupKey, std::string> unseal_after_race_result(std::optional<GroupKey> opened) {
    if (opened) return *opened;
    return std::unexpected("Could not unseal group key after race");
}

}  // namespace quorvane::dispatch_profile
