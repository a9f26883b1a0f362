/*
 * Judges online state from the presence text first and from the last-seen time only when that text
 * settles nothing. The member groups apply the same rule without a presence text.
 */
#include "records/rules/presence.hpp"

namespace quorvane::api {

bool is_online(std::string_view presence, std::int64_t last_seen_at, std::int64_t now_ms) {
    if (presence == "online" || presence == "idle" || presence == "dnd") return true;
    // Someone invisible is hidden from others: offline to them, however recently seen.
    if (presence == "offline" || presence == "invisible") return false;
    return util::seen_recently(last_seen_at, now_ms);
}

namespace {

std::vector<Member> humans_where(std::span<const Member> members, bool online, std::int64_t now_ms) {
    std::vector<Member> out;
    for (const auto& m : members) {
        // The empty presence forces the last-seen test. Both groups need the same `now_ms`, or a
        // member near the limit could land in both or in neither.
        if (!m.is_bot && is_online({}, m.last_seen_at, now_ms) == online) out.push_back(m);
    }
    return out;
}

}  // namespace

std::vector<Member> online_members(std::span<const Member> members, std::int64_t now_ms) {
    return humans_where(members, true, now_ms);
}
std::vector<Member> offline_members(std::span<const Member> members, std::int64_t now_ms) {
    return humans_where(members, false, now_ms);
}

}  // namespace quorvane::api
