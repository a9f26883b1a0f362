#include "net/api/presence.hpp"

#include <chrono>

namespace quorvane::api {

bool is_online(const Friend& f, std::int64_t now_ms) {
    if (f.presence == "online" || f.presence == "idle" || f.presence == "dnd") return true;
    if (f.last_seen_at <= 0) return false;
    // A signed difference, so a last-seen time in the future counts as online.
    return now_ms - f.last_seen_at < recent_activity_window_ms;
}

bool is_online(const Friend& f) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return is_online(f, now.count());
}

}  // namespace quorvane::api
