#pragma once
// Whether a friend counts as online: the presence the backend reports, else a recent last-seen time.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/member.hpp"
#include "util/recent_activity.hpp"

namespace quorvane::api {

//! How long after the last sign of life a user still counts as online.
inline constexpr std::int64_t recent_activity_ms = util::recent_activity_ms;

//! "online", "idle" and "dnd" are online; "offline" is not, whatever the last-seen time (the
//! backend says so once the user's last socket has gone), nor "invisible" (someone else's
//! invisible is offline to everyone else); otherwise (no presence or any other text) a last-seen
//! time less than 90 s before `now_ms` (or in the future) is.
bool is_online(std::string_view presence, std::int64_t last_seen_at, std::int64_t now_ms);

//! The time presence is judged at: `now_ms` while the server link is up; while it is down, the
//! moment it went (`lost_at_ms`), so the backend's last word holds until it can speak again
//! rather than fading with the clock.
constexpr std::int64_t presence_time(bool link_down, std::int64_t lost_at_ms, std::int64_t now_ms) {
    return link_down && lost_at_ms > 0 && lost_at_ms < now_ms ? lost_at_ms : now_ms;
}

//! Any record with `presence` and `last_seen_at` fields (the friend record).
template <class Record>
    requires requires(const Record& r) {
        std::string_view{r.presence};
        std::int64_t{r.last_seen_at};
    }
bool is_online(const Record& r, std::int64_t now_ms) {
    return is_online(r.presence, r.last_seen_at, now_ms);
}


//! The friend of `friends` whose id is `user_id` when the backend's presence says they are not
//! online now; null for anyone else (one who is online, or no friend).
template <class Friend>
const Friend* offline_friend(std::span<const Friend> friends, std::string_view user_id, std::int64_t now_ms) {
    for (const auto& f : friends)
        if (f.user_id == user_id) return is_online(f.presence, f.last_seen_at, now_ms) ? nullptr : &f;
    return nullptr;
}

//! The member panel's groups of human members (bots are in neither): online when last seen less
//! than 90 s before `now_ms` (or later than it), offline otherwise, never seen included. In list
//! order, as copies.
std::vector<Member> online_members(std::span<const Member> members, std::int64_t now_ms);
std::vector<Member> offline_members(std::span<const Member> members, std::int64_t now_ms);

}  // namespace quorvane::api
