#include "records/rules/presence.hpp"

#include <chrono>

namespace quorvane::api {

bool is_online(std::string_view presence, std::int64_t last_seen_at, std::int64_t now_ms) {
    if (presence == "online" || presence == "idle" || presence == "dnd") return true;
    if (last_seen_at <= 0) return false;
    // last_seen_at is positive here, so the difference cannot overflow.
    return now_ms - last_seen_at < recent_activity_ms;
}

bool is_online(std::string_view presence, std::int64_t last_seen_at) {
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return is_online(presence, last_seen_at, now);
}

}  // namespace quorvane::api
