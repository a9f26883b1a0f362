#include "net/dispatch/profile/dispatch_profile.hpp"

#include "records/value/json_readers.hpp"
#include "records/user_records.hpp"
#include "util/shell_text.hpp"

namespace quorvane::dispatch_profile {

namespace {

using namespace dispatch;

//! PATCH /users/me with `body`; success answers Null.
Task<Outcome> patch_me(Call& call, RestValue body) {
    return request_for(call, Method::Patch, "/users/me", std::move(body));
}

Task<Outcome> search(Call& call) {
    // `query`, else `q`, each only when it is a String.
    std::string query = call.args().maybe_text("query").value_or(call.args().maybe_text("q").value_or(""));
    auto reply = co_await call.send(Method::Get, "/users/search?q=" + util::percent_encode(query));
    if (!reply) co_return call.fail(std::move(reply.error()));
    BackendArray out;
    if (const RestValue* users = api::rest_member(*reply, "users"); users && users->is_array())
        for (const auto& user : *users) out.push_back(api::reshape_profile(call.base_url(), user));
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> set_public_key(Call& call) {
    return patch_me(call, RestValue{{"public_key", call.args().text("publicKey")}});
}

Task<Outcome> update_profile(Call& call) {
    return patch_me(call, RestValue{
                              {"display_name", call.args().text("displayName")},
                              {"status_message", call.args().text("statusMessage")},
                              {"bio", call.args().text("bio")},
                              {"avatar_color", call.args().text("avatarColor")},
                          });
}

Task<Outcome> set_avatar_image(Call& call) {
    std::string storage_id =
        call.args().maybe_text("avatarStorageId").value_or(call.args().text("storageId"));
    RestValue body = RestValue::object();
    body["avatar_storage_key"] = storage_id;
    auto reply = co_await call.send(Method::Patch, "/users/me", std::move(body));
    if (!reply) co_return call.fail(std::move(reply.error()));
    co_return BackendReply::ok(storage_id.empty() ? std::string() : client::file_url(*call.client(), storage_id));
}

Task<Outcome> remove_avatar_image(Call& call) {
    return patch_me(call, RestValue{{"avatar_storage_key", nullptr}});
}

Task<Outcome> generate_avatar_upload_url(Call&) {
    co_return BackendReply::error_message("Avatar upload is handled internally now");
}

using namespace dispatch::letters;

constexpr auto table = std::to_array<Row>({
    {"profile", "getProfile", P, A, {}, &get_profile},  // main: GET /users/me; lookup: friends, requests, presence
    {"profile", "search", P, X, {}, &search},
    {"profile", "setPublicKey", C, X, {}, &set_public_key},
    {"profile", "updateProfile", C, X, {}, &update_profile},
    {"profile", "setAvatarImage", C, X, {}, &set_avatar_image},
    {"profile", "removeAvatarImage", P, X, {}, &remove_avatar_image},
    {"profile", "generateAvatarUploadUrl", X, X, {}, &generate_avatar_upload_url},
    {"groupKeys", "myPackage", OnFailure::NotFoundNullPassed, X, {}, &my_package},
    // A 409 means another device published this epoch first: the race is lost, not failed.
    {"groupKeys", "publishPackages", OnFailure::ConflictGoesOn, X, {}, &publish_packages},
    {"groupKeys", "shareWithMembers", A, P, {}, &share_with_members},  // main: the PUTs; lookup: the GET
    {"groupKeys", "listMemberPublicKeys", P, X, {}, &list_member_public_keys},
});
static_assert(well_formed(table));

}  // namespace

std::span<const dispatch::Row> rows() { return table; }

Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function, BackendObject args) {
    return dispatch::run(table, std::move(client), std::move(module), std::move(function), std::move(args));
}

}  // namespace quorvane::dispatch_profile
