// Friends and people: the friends panel, the people search, friend requests, blocks,
// favourites, the own presence and the profile card.
#include <algorithm>

#include "records/rules/setting_cycles.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/friends.hpp"
#include "state/jobs/prefs.hpp"
#include "state/msg/friends.hpp"
#include "state/failure_lines.hpp"
#include "state/update/area.hpp"
#include "state/update/profile_card.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

constexpr std::size_t note_limit = 200;

// A name typed into the search box: trimmed, with every leading "@" removed.
std::string bare_name(std::string_view typed) {
    std::string_view name = text::trim(typed);
    while (name.starts_with('@')) name.remove_prefix(1);
    return std::string(name);
}

bool same_ascii_name(std::string_view a, std::string_view b) { return text::ascii_lower(a) == text::ascii_lower(b); }

//! A call of `task` for the signed-in user, its arguments added by `fill`: none without a client
//! or a session.
template <class Fill>
Effect for_user(const AppState& state, FriendTask task, Fill fill) {
    if (!can_call(state)) return Effect::none();
    const auto& c = state.connection;
    auto call = job::session_call(task, c.client, c.session->token);
    fill(call);
    return Effect::task(FriendsJob{std::move(call)});
}

using Call = job::Call<FriendTask>;
using Cause = FriendsCause;

struct FriendsHandlers {
    AppState& s;
    FriendsState& f = s.friends;

    Effect operator()(msg::MainViewInput5Changed& m) {
        // Kept exactly as typed: the panel filters with it, and trimming would fight the typing.
        f.friends_filter = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::SetFriendsTab& m) {
        f.friends_tab = m.tab <= 2 ? m.tab : 0;
        return Effect::none();
    }

    Effect operator()(msg::PeopleSearchChanged& m) {
        f.people_search = std::move(m.text);
        std::string query = bare_name(f.people_search);
        if (text::scalar_count(query) < 2) {
            f.people_results.clear();
            return Effect::none();
        }
        return for_user(s, FriendTask::SearchPeople, [&](Call& c) {
            c.value = query;
            job::with(c, "query", std::move(query));
        });
    }
    Effect operator()(msg::PeopleSearchDone& m) {
        // Answers come in any order: only the one for the text now in the field is shown, so a
        // late answer never replaces newer results nor refills a list the user emptied.
        const std::string current = bare_name(f.people_search);
        if (m.query != current || text::scalar_count(current) < 2) return Effect::none();
        if (!m.result) {
            f.friends_notice = FriendsLine{Cause::SearchFailed, std::move(m.result.error())};
            return Effect::none();
        }
        f.people_results = std::move(*m.result);
        std::vector<std::string> urls;
        for (const auto& r : f.people_results) urls.push_back(r.avatar_image_url);
        return fetch_missing_images(s, urls);
    }

    Effect operator()(msg::FriendRequestNoteChanged& m) {
        if (text::scalar_count(m.text) <= note_limit) f.friend_request_note = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::SendFriendRequest&) { return send_from_box(); }
    Effect operator()(msg::SendFriendRequestDone& m) {
        f.friend_request_sending = false;
        if (m.error) {
            f.friends_notice = FriendsLine{Cause::RequestFailed, std::move(*m.error)};
            return Effect::none();
        }
        f.people_search.clear();
        f.friend_request_note.clear();
        f.friends_notice = FriendsLine{Cause::RequestSent};
        s.set_toast(ToastCause::FriendRequestSent);
        return Effect::none();
    }
    Effect operator()(msg::SendFriendRequestTo& m) {
        if (f.friend_request_sending) return Effect::none();
        // The note typed above the results goes with the request the row sends.
        Effect task = for_user(s, FriendTask::SendFriendRequestTo, [&](Call& c) {
            job::with(c, "toUsername", std::move(m.username));
            if (std::string note(text::trim(f.friend_request_note)); !note.empty()) job::with(c, "note", std::move(note));
        });
        if (!task.is_none()) f.friend_request_sending = true;
        return task;
    }
    Effect operator()(msg::SendFriendRequestToDone& m) {
        f.friend_request_sending = false;
        if (!m.error) f.friend_request_note.clear();
        s.set_toast(m.error ? said_toast(ToastCause::FriendRequestFailed, status::failure_detail(*m.error))
                             : Toast{ToastCause::FriendRequestSent});
        return Effect::none();
    }

    Effect operator()(msg::RespondFriendRequest& m) {
        return for_user(s, FriendTask::RespondFriendRequest, [&](Call& c) {
            job::with(c, "requestId", std::move(m.request_id));
            job::with(c, "accept", m.accept);
        });
    }
    Effect operator()(msg::RespondFriendRequestDone& m) { return notice_or_toast(Cause::RespondFailed, m.error, ToastCause::FriendRequestUpdated); }
    Effect operator()(msg::RespondAllIncoming& m) {
        return for_user(s, FriendTask::RespondAllIncoming, [&](Call& c) { job::with(c, "accept", m.accept); });
    }
    Effect operator()(msg::RespondAllIncomingDone& m) {
        if (!m.result) return notice_or_toast(Cause::RespondAllFailed, std::move(m.result.error()), std::nullopt);
        s.set_toast(counted_toast(ToastCause::RequestsUpdated, static_cast<std::uint64_t>(*m.result)));
        return Effect::none();
    }
    Effect operator()(msg::CancelFriendRequest& m) {
        return for_user(s, FriendTask::CancelFriendRequest,
                        [&](Call& c) { job::with(c, "requestId", std::move(m.request_id)); });
    }
    Effect operator()(msg::CancelFriendRequestDone& m) { return notice_or_toast(Cause::CancelFailed, m.error, ToastCause::RequestCancelled); }
    Effect operator()(msg::RemoveFriend& m) {
        return for_user(s, FriendTask::RemoveFriend,
                        [&](Call& c) { job::with(c, "friendUserId", std::move(m.user_id)); });
    }
    Effect operator()(msg::RemoveFriendDone& m) { return notice_or_toast(Cause::RemoveFailed, m.error, std::nullopt); }

    Effect operator()(msg::AskBlockUser& m) {
        // An empty id names no one: held, it would read as "no confirmation open".
        if (m.user_id.empty()) {
            f.block_confirm_user.reset();
        } else {
            f.block_confirm_user = std::move(m.user_id);
        }
        return Effect::none();
    }
    Effect operator()(msg::CancelBlockUser&) {
        f.block_confirm_user.reset();
        return Effect::none();
    }
    Effect operator()(msg::BlockUser& m) {
        if (m.user_id.empty()) return Effect::none();
        Effect task =
            for_user(s, FriendTask::BlockUser, [&](Call& c) { job::with(c, "userId", std::move(m.user_id)); });
        // Without a session the confirmation stays up.
        if (!task.is_none()) f.block_confirm_user.reset();
        return task;
    }
    Effect operator()(msg::BlockUserDone& m) {
        s.set_toast(m.error ? said_toast(ToastCause::BlockFailed, status::failure_detail(*m.error)) : Toast{ToastCause::UserBlocked});
        return Effect::none();
    }
    Effect operator()(msg::UnblockUser& m) {
        return for_user(s, FriendTask::UnblockUser, [&](Call& c) { job::with(c, "userId", std::move(m.user_id)); });
    }
    // A refused unblock is reported as the other friend actions are; success says nothing.
    Effect operator()(msg::UnblockUserDone& m) { return notice_or_toast(Cause::UnblockFailed, m.error, std::nullopt); }

    Effect operator()(msg::ToggleFavorite& m) {
        return for_user(s, FriendTask::ToggleFavorite, [&](Call& c) {
            job::with(c, "friendUserId", m.user_id);
            c.target_id = std::move(m.user_id);
        });
    }
    Effect operator()(msg::ToggleFavoriteDone& m) {
        if (!m.result) return notice_or_toast(Cause::FavoriteFailed, std::move(m.result.error()), std::nullopt);
        const auto& [user_id, favorite] = *m.result;
        auto it = std::ranges::find(f.friends, user_id, &api::Friend::user_id);
        if (it != f.friends.end()) it->favorite = favorite;
        s.set_toast(favorite ? ToastCause::AddedToFavorites : ToastCause::RemovedFromFavorites);
        return Effect::none();
    }

    Effect operator()(msg::SetPresenceStatus&) {
        if (!can_call(s)) return Effect::none();
        auto& c = s.connection;
        // Shown at once; a refusal is reported but not rolled back.
        c.session->presence_status = api::next_presence_status(c.session->presence_status);
        auto call = job::session_call(PrefsTask::SetPresenceStatus, c.client, c.session->token);
        job::with(call, "status", c.session->presence_status);
        return Effect::task(PrefsJob{std::move(call)});
    }

    Effect operator()(msg::OpenProfile& m) { return open_profile(s, std::move(m)); }
    Effect operator()(msg::DataVariant& m) { return profile_loaded(s, std::move(m)); }
    Effect operator()(msg::ProfileCardAction&) { return close_profile(s); }

    // A failure goes to the notice line as `failed`; a success shows `toast` when there is one.
    // A success never clears an earlier error in the notice line.
    Effect notice_or_toast(Cause failed, std::optional<client::Failure> error, std::optional<ToastCause> toast) {
        if (error) {
            f.friends_notice = FriendsLine{failed, std::move(*error)};
        } else if (toast) {
            s.set_toast(*toast);
        }
        return Effect::none();
    }

    // The search box's send button: the checks in the order the user reads them.
    Effect send_from_box() {
        const auto& c = s.connection;
        if (!can_call(s) || f.friend_request_sending) return Effect::none();
        std::string target = bare_name(f.people_search);
        if (target.empty()) {
            f.friends_notice = FriendsLine{Cause::EnterUsername};
            return Effect::none();
        }
        if (std::ranges::any_of(f.friends, [&](const api::Friend& fr) { return same_ascii_name(fr.username, target); })) {
            f.friends_notice = FriendsLine{Cause::AlreadyFriends};
            return Effect::none();
        }
        if (same_ascii_name(target, c.session->username)) {
            f.friends_notice = FriendsLine{Cause::CannotAddSelf};
            return Effect::none();
        }
        f.friends_notice = FriendsLine{Cause::Sending};
        f.friend_request_sending = true;
        f.people_search = target;  // the box shows the cleaned name
        auto call = job::session_call(FriendTask::SendFriendRequest, c.client, c.session->token);
        job::with(call, "toUsername", target);
        // The note goes only when there is one.
        std::string note(text::trim(f.friend_request_note));
        if (!note.empty()) job::with(call, "note", std::move(note));
        return Effect::task(FriendsJob{std::move(call)});
    }
};

}  // namespace

Effect reduce_friends(AppState& state, FriendsMsg msg) { return std::visit(FriendsHandlers{state}, msg); }

}  // namespace quorvane::update
