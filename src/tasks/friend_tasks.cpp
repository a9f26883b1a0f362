#include "tasks/friend_tasks.hpp"

#include "crypto/attachment.hpp"
#include "records/value/convex_parse.hpp"
#include "records/value/value_readers.hpp"
#include "tasks/app_effects.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

Args one(const std::string& token, const char* key, BackendValue value) {
    return with(session_args(token), key, std::move(value));
}

// The favourite and count tasks clean every error text, and a Value that is not an Object is
// not what they asked for.
std::expected<api::BackendObject, std::string> cleaned_object(client::Outcome outcome) {
    if (!outcome) return std::unexpected(convex_parse::clean_error(outcome.error().text));
    return api::reply_object(std::move(*outcome), api::ErrorCleaning::Cleaned);
}

}  // namespace

std::expected<bool, std::string> read_favorite(client::Outcome outcome) {
    auto object = cleaned_object(std::move(outcome));
    if (!object) return std::unexpected(std::move(object.error()));
    return api::value_flag_lenient(*object, "favorite", false);
}

std::expected<std::uint32_t, std::string> read_answered_count(client::Outcome outcome) {
    auto object = cleaned_object(std::move(outcome));
    if (!object) return std::unexpected(std::move(object.error()));
    return api::value_count(*object, "count");
}

runtime::Task<StateMsg> task_friends_search_people(client::ApiHandle client, std::string token, std::string query) {
    auto pending = tasks::query(std::move(client), "friends:searchPeople", one(token, "query", std::move(query)));
    client::Outcome outcome = co_await std::move(pending);
    msg::PeopleSearchDone done;
    if (!outcome) {
        done.result = std::unexpected(convex_parse::clean_error(outcome.error().text));
    } else {
        std::vector<api::PeopleSearchResult> people;
        for (const auto& item : api::value_array_items(std::move(*outcome))) {
            people.push_back(api::decode_people_search_result(item));
        }
        done.result = std::move(people);
    }
    co_return FriendsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_friends_send_request(job::SendFriendRequest job) {
    Args args = one(job.token, "toUsername", std::move(job.to_username));
    if (!job.note.empty()) args = with(std::move(args), "note", std::move(job.note));
    auto pending = mutation(std::move(job.client), "friends:sendRequest", std::move(args));
    const client::Outcome outcome = co_await std::move(pending);
    auto error = outcome_error(outcome, Cleaning::Cleaned);
    if (job.from_box) co_return FriendsMsg{msg::SendFriendRequestDone{std::move(error)}};
    co_return FriendsMsg{msg::SendFriendRequestToDone{std::move(error)}};
}

runtime::Task<StateMsg> task_friends_respond_request(client::ApiHandle client, std::string token,
                                                     std::string request_id, bool accept) {
    Args args = with(one(token, "requestId", std::move(request_id)), "accept", accept);
    auto pending = mutation(std::move(client), "friends:respondRequest", std::move(args));
    const client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::RespondFriendRequestDone{outcome_error(outcome, Cleaning::AsIs)}};
}

runtime::Task<StateMsg> task_friends_respond_all_incoming(client::ApiHandle client, std::string token, bool accept) {
    auto pending = mutation(std::move(client), "friends:respondAllIncoming", one(token, "accept", accept));
    client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::RespondAllIncomingDone{read_answered_count(std::move(outcome))}};
}

runtime::Task<StateMsg> task_friends_cancel_request(client::ApiHandle client, std::string token,
                                                    std::string request_id) {
    auto pending = mutation(std::move(client), "friends:cancelRequest", one(token, "requestId", std::move(request_id)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::CancelFriendRequestDone{outcome_error(outcome, Cleaning::Cleaned)}};
}

runtime::Task<StateMsg> task_friends_remove_friend(client::ApiHandle client, std::string token, std::string user_id) {
    auto pending = mutation(std::move(client), "friends:removeFriend", one(token, "friendUserId", std::move(user_id)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::RemoveFriendDone{outcome_error(outcome, Cleaning::AsIs)}};
}

runtime::Task<StateMsg> task_friends_block_user(client::ApiHandle client, std::string token, std::string user_id) {
    auto pending = mutation(std::move(client), "friends:blockUser", one(token, "userId", std::move(user_id)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::BlockUserDone{outcome_error(outcome, Cleaning::Cleaned)}};
}

runtime::Task<StateMsg> task_friends_unblock_user(client::ApiHandle client, std::string token, std::string user_id) {
    auto pending = mutation(std::move(client), "friends:unblockUser", one(token, "userId", std::move(user_id)));
    const client::Outcome outcome = co_await std::move(pending);
    co_return FriendsMsg{msg::UnblockUserDone{outcome_error(outcome, Cleaning::Cleaned)}};
}

runtime::Task<StateMsg> task_friends_toggle_favorite(client::ApiHandle client, std::string token, std::string user_id) {
    auto pending = mutation(std::move(client), "friends:toggleFavorite", one(token, "friendUserId", user_id));
    client::Outcome outcome = co_await std::move(pending);
    auto favorite = read_favorite(std::move(outcome));
    msg::ToggleFavoriteDone done;
    if (favorite) {
        done.result = std::pair{std::move(user_id), *favorite};
    } else {
        done.result = std::unexpected(std::move(favorite.error()));
    }
    co_return FriendsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_conversations_get_or_create_direct_2(client::ApiHandle client, std::string token,
                                                                  std::string friend_user_id) {
    auto pending = mutation(std::move(client), "conversations:getOrCreateDirect", one(token, "friendUserId", friend_user_id));
    client::Outcome outcome = co_await std::move(pending);
    co_return ConversationsMsg{
        msg::DirectConversationEnsured{std::move(friend_user_id), outcome_text(std::move(outcome), Cleaning::AsIs)}};
}

runtime::Task<StateMsg> task_profile_get_profile(client::ApiHandle client, std::string token, std::string user_id) {
    auto pending = tasks::query(std::move(client), "profile:getProfile", one(token, "userId", std::move(user_id)));
    client::Outcome outcome = co_await std::move(pending);
    msg::DataVariant loaded;
    if (!outcome) {
        loaded.result = std::unexpected(std::move(outcome.error().text));
    } else {
        loaded.result = api::decode_user_profile(std::move(*outcome));
    }
    co_return FriendsMsg{std::move(loaded)};
}

runtime::Task<StateMsg> download_authorized(job::DownloadImage job) {
    effects::ImageRequest request{std::move(job.url), std::move(job.token), std::move(job.backend_base_url), {},
                                  std::move(job.http_settings)};
    if (job.att_key && job.att_nonce) {
        request.decrypt = [key = std::move(*job.att_key), nonce = std::move(*job.att_nonce)](const effects::Bytes& data) {
            return crypto::decrypt_attachment(key, nonce, data);
        };
    }
    auto pending = effects::fetch_image(std::move(request));
    effects::ImageFetched fetched = co_await std::move(pending);
    msg::AuthorizedRequestDone done{std::move(fetched.url), {}};
    if (fetched.failed) {
        done.result = std::unexpected(std::string(fetched.data.begin(), fetched.data.end()));
    } else {
        done.result = std::move(fetched.data);
    }
    co_return ResultMsg{std::move(done)};
}

}  // namespace quorvane::tasks
