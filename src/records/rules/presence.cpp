#include "records/rules/presence.hpp"

#include <chrono>

namespace quorvane::api {

bool is_online(std::string_view presence, std::int64_t last_seen_at, std::int64_t now_ms) {
    if (presence == "online" || presence == "idle" || presence == "dnd") return true;
    // Someone invisible is hidden from others: offline to them, however recently seen.
    if (presence == "offline" || presence == "invisible") return false;
    return util::seen_recently(last_seen_at, now_ms);
}

namespace {

std::int64_t wall_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::vector<Member> humans_where(std::span<const Member> members, bool online, std::int64_t now_ms) {
    std::vector<Member> out;
    for (const auto& m : members) {
        if (!m.is_bot && is_online({}, m.last_seen_at, now_ms) == online) out.push_back(m);
    }
    return out;
}

}  // namespace

bool is_online(std::string_view presence, std::int64_t last_seen_at) {
    return is_online(presence, last_seen_at, wall_now_ms());
}

std::vector<Member> online_members(std::span<const Member> members, std::int64_t now_ms) {
    return humans_where(members, true, now_ms);
}
std::vector<Member> offline_members(std::span<const Member> members, std::int64_t now_ms) {
    return humans_where(members, false, now_ms);
}

}  // namespace quorvane::api
