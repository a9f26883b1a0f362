#include "net/peer/invite_waits.hpp"

#include <utility>

namespace quorvane::peer {

void InviteWaits::waiting(std::string_view peer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    since_.insert_or_assign(std::string(peer), now);
}

void InviteWaits::linked(std::string_view peer) {
    std::lock_guard lock(mutex_);
    if (const auto it = since_.find(peer); it != since_.end()) since_.erase(it);
}

void InviteWaits::renew(std::string_view peer, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (const auto it = since_.find(peer); it != since_.end()) it->second = now;
}

bool InviteWaits::fresh(std::string_view peer, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    const auto it = since_.find(peer);
    return it != since_.end() && now - it->second < fresh_for;
}

void InviteWaits::met_other_key() {
    std::lock_guard lock(mutex_);
    other_key_ = true;
}

bool InviteWaits::take_other_key() {
    std::lock_guard lock(mutex_);
    return std::exchange(other_key_, false);
}

}  // namespace quorvane::peer
