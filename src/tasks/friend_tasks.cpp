/*
 * Runs the friend, block and profile requests as one backend call each, and downloads images.
 * run_friend_call picks a row of friend_rows by the task's number, and the row's reader turns the
 * outcome into a message, mostly a FriendsMsg. Readers take ids and search text from the call,
 * because the reply need not repeat them. download_authorized stands apart from the table: it
 * builds an image request, adds decryption when the job brings a key and a nonce, and ends in a
 * ResultMsg.
 */
#include "tasks/friend_tasks.hpp"

#include <array>

#include "crypto/attachment.hpp"
#include "records/value/value_readers.hpp"
#include "tasks/app_effects.hpp"

namespace quorvane::tasks {

// object_in has already made a failure of a failed call or a reply of another shape, so the
// default passed below only serves an object without the key.
std::expected<bool, client::Failure> read_favorite(client::Outcome outcome) {
    auto object = object_in(std::move(outcome));
    if (!object) return std::unexpected(std::move(object.error()));
    return api::value_flag_lenient(*object, "favorite", false);
}

std::expected<std::uint32_t, client::Failure> read_answered_count(client::Outcome outcome) {
    auto object = object_in(std::move(outcome));
    if (!object) return std::unexpected(std::move(object.error()));
    return api::value_count(*object, "count");
}

namespace {

using FriendCall = job::Call<FriendTask>;
using O = client::Outcome;

// Gives the table's lambdas one return type, StateMsg, whatever message they build; without it
// each would need that type spelled out to fit the row.
StateMsg friends(auto m) { return FriendsMsg{std::move(m)}; }

// The query goes back with hits and failures alike, so an answer can be matched to the text it was
// asked for.
StateMsg people_found(const FriendCall& c, O o) {
    msg::PeopleSearchDone done;
    done.query = c.value;
    // This test guards the dereference below: `*o` is read only when failure_in found nothing.
    if (auto failure = failure_in(o)) {
        done.result = std::unexpected(std::move(*failure));
    } else {
        std::vector<api::PeopleSearchResult> people;
        for (const auto& item : api::value_array_items(std::move(*o)))
            people.push_back(api::decode_people_search_result(item));
        done.result = std::move(people);
    }
    return friends(std::move(done));
}

// The success pairs the call's target_id with the flag the backend reports, not with a flag
// guessed from the old state. A failure carries no target.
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
    // Set before the outcome is looked at, so a failed load also names its user.
    loaded.user_id = c.target_id;
    if (auto failure = failure_in(o)) {
        loaded.result = std::unexpected(std::move(*failure));
    } else {
        // Only a Value comes here: what the decoder refuses is a reply that could not be read.
        auto profile = api::decode_user_profile(std::move(*o));
        if (profile) {
            loaded.result = std::move(*profile);
        } else {
            // The decoder gives only a text; wrapping it as BadReply lets the message carry one
            // failure type for a failed call and an unreadable profile.
            loaded.result = std::unexpected(client::Failure{client::Failure::Kind::BadReply, std::move(profile.error())});
        }
    }
    return friends(std::move(loaded));
}

// The two send tasks call the same backend function and differ only in the message they end with.
// EnsureDirectConversation is the one row here that ends in a ConversationsMsg.
constexpr auto friend_rows = std::to_array<CallRow<FriendTask>>({
    {FriendTask::SearchPeople, "friends:searchPeople", people_found},
    {FriendTask::SendFriendRequest, "friends:sendRequest",
     [](const FriendCall&, O o) { return friends(msg::SendFriendRequestDone{failure_in(o)}); }},
    {FriendTask::SendFriendRequestTo, "friends:sendRequest",
     [](const FriendCall&, O o) { return friends(msg::SendFriendRequestToDone{failure_in(o)}); }},
    {FriendTask::RespondFriendRequest, "friends:respondRequest",
     [](const FriendCall&, O o) { return friends(msg::RespondFriendRequestDone{failure_in(o)}); }},
    {FriendTask::RespondAllIncoming, "friends:respondAllIncoming",
     [](const FriendCall&, O o) { return friends(msg::RespondAllIncomingDone{read_answered_count(std::move(o))}); }},
    {FriendTask::CancelFriendRequest, "friends:cancelRequest",
     [](const FriendCall&, O o) { return friends(msg::CancelFriendRequestDone{failure_in(o)}); }},
    {FriendTask::RemoveFriend, "friends:removeFriend",
     [](const FriendCall&, O o) { return friends(msg::RemoveFriendDone{failure_in(o)}); }},
    {FriendTask::BlockUser, "friends:blockUser",
     [](const FriendCall&, O o) { return friends(msg::BlockUserDone{failure_in(o)}); }},
    {FriendTask::UnblockUser, "friends:unblockUser",
     [](const FriendCall&, O o) { return friends(msg::UnblockUserDone{failure_in(o)}); }},
    {FriendTask::ToggleFavorite, "friends:toggleFavorite", favorite_toggled},
    {FriendTask::EnsureDirectConversation, "conversations:getOrCreateDirect",
     [](const FriendCall& c, O o) -> StateMsg {
         // The id or the failure goes out beside target_id, so either can be tied to the person it
         // was asked for.
         auto id = outcome_text(std::move(o), Cleaning::AsIs);
         return ConversationsMsg{msg::DirectConversationEnsured{c.target_id, std::move(id)}};
     }},
    {FriendTask::GetProfile, "profile:getProfile", profile_loaded},
});
// The last enumerator is named here, so a task added after GetProfile needs a row and a change to
// this line.
static_assert(rows_in_order(friend_rows, FriendTask::GetProfile));

}  // namespace

runtime::Task<StateMsg> run_friend_call(job::Call<FriendTask> call) {
    const auto& row = friend_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

runtime::Task<StateMsg> download_authorized(job::DownloadImage job) {
    effects::ImageRequest request{std::move(job.url), std::move(job.token), std::move(job.backend_base_url), {},
                                  std::move(job.http_settings)};
    // Both parts are needed; with either absent request.decrypt stays unset. The lambda owns the
    // key and the nonce, because it is called later, during the fetch.
    if (job.att_key && job.att_nonce) {
        request.decrypt = [key = std::move(*job.att_key), nonce = std::move(*job.att_nonce)](const effects::Bytes& data) {
            return crypto::decrypt_attachment(key, nonce, data);
        };
    }
    auto pending = effects::fetch_image(std::move(request));
    effects::ImageFetched fetched = co_await std::move(pending);
    // Moves out only the url; failed and data are still read below.
    msg::AuthorizedRequestDone done{std::move(fetched.url), {}};
    // On failure the data bytes hold the reason as text, so they become a string; otherwise they
    // are the image.
    if (fetched.failed) {
        done.result = std::unexpected(std::string(fetched.data.begin(), fetched.data.end()));
    } else {
        done.result = std::move(fetched.data);
    }
    co_return ResultMsg{std::move(done)};
}

}  // namespace quorvane::tasks
