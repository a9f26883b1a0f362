#include "tasks/friend_tasks.hpp"

#include <array>

#include "crypto/attachment.hpp"
#include "records/value/value_readers.hpp"
#include "tasks/app_effects.hpp"

namespace quorvane::tasks {

namespace {

// The favourite and count tasks clean every error text, and a Value that is not an Object is
// not what they asked for.
std::expected<api::BackendObject, std::string> cleaned_object(client::Outcome outcome) {
    if (!outcome) return std::unexpected(cleaned_failure(outcome.error()));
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

namespace {

using FriendCall = job::Call<FriendTask>;
using O = client::Outcome;

StateMsg friends(auto m) { return FriendsMsg{std::move(m)}; }

StateMsg people_found(const FriendCall& c, O o) {
    msg::PeopleSearchDone done;
    done.query = c.value;
    if (!o) {
        done.result = std::unexpected(cleaned_failure(o.error()));
    } else {
        std::vector<api::PeopleSearchResult> people;
        for (const auto& item : api::value_array_items(std::move(*o)))
            people.push_back(api::decode_people_search_result(item));
        done.result = std::move(people);
    }
    return friends(std::move(done));
}

StateMsg favorite_toggled(const FriendCall& c, O o) {
    auto favorite = read_favorite(std::move(o));
    msg::ToggleFavoriteDone done;
    if (favorite) {
        done.result = std::pair{c.target_id, *favorite};
    } else {
        done.result = std::unexpected(std::move(favorite.error()));
    }
    return friends(std::move(done));
}

StateMsg profile_loaded(const FriendCall& c, O o) {
    msg::DataVariant loaded;
    loaded.user_id = c.target_id;
    if (!o) {
        loaded.result = std::unexpected(failure_text(o.error(), Cleaning::AsIs));
    } else {
        loaded.result = api::decode_user_profile(std::move(*o));
    }
    return friends(std::move(loaded));
}

constexpr auto friend_rows = std::to_array<CallRow<FriendTask>>({
    {FriendTask::SearchPeople, "friends:searchPeople", people_found},
    {FriendTask::SendFriendRequest, "friends:sendRequest",
     [](const FriendCall&, O o) { return friends(msg::SendFriendRequestDone{cleaned(o)}); }},
    {FriendTask::SendFriendRequestTo, "friends:sendRequest",
     [](const FriendCall&, O o) { return friends(msg::SendFriendRequestToDone{cleaned(o)}); }},
    {FriendTask::RespondFriendRequest, "friends:respondRequest",
     [](const FriendCall&, O o) { return friends(msg::RespondFriendRequestDone{as_is(o)}); }},
    {FriendTask::RespondAllIncoming, "friends:respondAllIncoming",
     [](const FriendCall&, O o) { return friends(msg::RespondAllIncomingDone{read_answered_count(std::move(o))}); }},
    {FriendTask::CancelFriendRequest, "friends:cancelRequest",
     [](const FriendCall&, O o) { return friends(msg::CancelFriendRequestDone{cleaned(o)}); }},
    {FriendTask::RemoveFriend, "friends:removeFriend",
     [](const FriendCall&, O o) { return friends(msg::RemoveFriendDone{as_is(o)}); }},
    {FriendTask::BlockUser, "friends:blockUser",
     [](const FriendCall&, O o) { return friends(msg::BlockUserDone{cleaned(o)}); }},
    {FriendTask::UnblockUser, "friends:unblockUser",
     [](const FriendCall&, O o) { return friends(msg::UnblockUserDone{cleaned(o)}); }},
    {FriendTask::ToggleFavorite, "friends:toggleFavorite", favorite_toggled},
    {FriendTask::EnsureDirectConversation, "conversations:getOrCreateDirect",
     [](const FriendCall& c, O o) -> StateMsg {
         auto id = outcome_text(std::move(o), Cleaning::AsIs);
         return ConversationsMsg{msg::DirectConversationEnsured{c.target_id, std::move(id)}};
     }},
    {FriendTask::GetProfile, "profile:getProfile", profile_loaded},
});
static_assert(rows_in_order(friend_rows, FriendTask::GetProfile));

}  // namespace

runtime::Task<StateMsg> run_friend_call(job::Call<FriendTask> call) {
    const auto& row = friend_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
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
