#include "net/dispatch/profile/dispatch_profile.hpp"

#include "records/value/json_readers.hpp"
#include "records/user_records.hpp"
#include "util/shell_text.hpp"

namespace quorvane::dispatch_profile {

namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::RestValue;
using client::Method;
using client::Outcome;
using runtime::Task;

//! A String member, else the empty text.
std::string text_arg(const BackendObject& args, std::string_view key) {
    return api::json_get_str(args, key).value_or("");
}

Outcome end_first(const Call& call, std::string failure) {
    auto settled = client::settle_failure(call.row->first, failure);
    return settled ? std::move(*settled) : Outcome(std::unexpected(std::move(failure)));
}

//! PATCH /users/me with `body`; success answers Null.
Task<Outcome> patch_me(Call& call, RestValue body) {
    auto reply = co_await client::send_request(call.client, Method::Patch, "/users/me", std::move(body));
    if (!reply) co_return end_first(call, std::move(reply.error()));
    co_return BackendReply::ok(nullptr);
}

Task<Outcome> search(Call& call) {
    // `query`, else `q`, each only when it is a String.
    std::string query = api::json_get_str(call.args, "query").value_or(api::json_get_str(call.args, "q").value_or(""));
    auto reply = co_await client::send_request(call.client, Method::Get, "/users/search?q=" + util::percent_encode(query));
    if (!reply) co_return end_first(call, std::move(reply.error()));
    BackendArray out;
    if (const RestValue* users = api::rest_member(*reply, "users"); users && users->is_array())
        for (const auto& user : *users) out.push_back(api::reshape_profile(call.client->base_url, user));
    co_return BackendReply::ok(std::move(out));
}

Task<Outcome> set_public_key(Call& call) {
    return patch_me(call, RestValue{{"public_key", text_arg(call.args, "publicKey")}});
}

Task<Outcome> update_profile(Call& call) {
    return patch_me(call, RestValue{
                              {"display_name", text_arg(call.args, "displayName")},
                              {"status_message", text_arg(call.args, "statusMessage")},
                              {"bio", text_arg(call.args, "bio")},
                              {"avatar_color", text_arg(call.args, "avatarColor")},
                          });
}

Task<Outcome> set_avatar_image(Call& call) {
    std::string storage_id =
        api::json_get_str(call.args, "avatarStorageId").value_or(text_arg(call.args, "storageId"));
    RestValue body = RestValue::object();
    body["avatar_storage_key"] = storage_id;
    auto reply = co_await client::send_request(call.client, Method::Patch, "/users/me", std::move(body));
    if (!reply) co_return end_first(call, std::move(reply.error()));
    co_return BackendReply::ok(storage_id.empty() ? std::string() : client::file_url(*call.client, storage_id));
}

Task<Outcome> remove_avatar_image(Call& call) {
    return patch_me(call, RestValue{{"avatar_storage_key", nullptr}});
}

Task<Outcome> generate_avatar_upload_url(Call&) {
    co_return BackendReply::error_message("Avatar upload is handled internally now");
}

using client::FailureMapping;
constexpr FailureMapping C = FailureMapping::Cleaned;
constexpr FailureMapping P = FailureMapping::Passed;
constexpr FailureMapping Dropped = FailureMapping::Absorbed;
constexpr FailureMapping None = FailureMapping::NoRequest;

constexpr std::array<FunctionRow, 11> functions{{
    {"profile", "getProfile", P, Dropped, &get_profile},  // first: GET /users/me; later: friends, requests, presence
    {"profile", "search", P, None, &search},
    {"profile", "setPublicKey", C, None, &set_public_key},
    {"profile", "updateProfile", C, None, &update_profile},
    {"profile", "setAvatarImage", C, None, &set_avatar_image},
    {"profile", "removeAvatarImage", P, None, &remove_avatar_image},
    {"profile", "generateAvatarUploadUrl", None, None, &generate_avatar_upload_url},
    {"groupKeys", "myPackage", FailureMapping::NotFoundNullPassed, None, &my_package},
    // A 409 means another device published this epoch first: the race is lost, not failed.
    {"groupKeys", "publishPackages", FailureMapping::ConflictGoesOn, None, &publish_packages},
    {"groupKeys", "shareWithMembers", P, Dropped, &share_with_members},  // first: the GET; later: the PUTs
    {"groupKeys", "listMemberPublicKeys", P, None, &list_member_public_keys},
}};

}  // namespace

std::span<const FunctionRow> function_table() { return functions; }

Task<Outcome> dispatch(client::ApiHandle client, std::string module, std::string function, BackendObject args) {
    const FunctionRow* row = nullptr;
    for (const auto& r : functions)
        if (r.module == module && r.function == function) row = &r;
    if (!row) co_return client::unknown_function(module, function);
    Call call{std::move(client), std::move(args), row};
    auto outcome = co_await row->handler(call);
    co_return outcome;
}

}  // namespace quorvane::dispatch_profile
