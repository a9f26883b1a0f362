#include "net/peer/invite_waits.hpp"

#include <utility>

namespace quorvane::peer {

void InviteWaits::waiting(std::string_view peer, Clock::time_point now) {
    {
        std::lock_guard lock(mutex_);
        since_.insert_or_assign(std::string(peer), now);
    }
    tell();
}

void InviteWaits::linked(std::string_view peer) {
    std::lock_guard lock(mutex_);
    if (const auto it = since_.find(peer); it != since_.end()) since_.erase(it);
}

void InviteWaits::renew(std::string_view peer, Clock::time_point now) {
    {
        std::lock_guard lock(mutex_);
        const auto it = since_.find(peer);
        if (it == since_.end()) return;
        it->second = now;
    }
    tell();
}

bool InviteWaits::fresh(std::string_view peer, Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    const auto it = since_.find(peer);
    return it != since_.end() && now - it->second < fresh_for;
}

void InviteWaits::met_other_key() {
    {
        std::lock_guard lock(mutex_);
        other_key_ = true;
    }
    tell();
}

bool InviteWaits::take_other_key() {
    std::lock_guard lock(mutex_);
    return std::exchange(other_key_, false);
}

std::shared_ptr<const void> InviteWaits::listen(std::function<void()> told) {
    auto held = std::make_shared<const std::function<void()>>(std::move(told));
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [](const auto& l) { return l.expired(); });
    listeners_.push_back(held);
    return held;
}

void InviteWaits::tell() const {
    std::vector<std::shared_ptr<const std::function<void()>>> told;
    {
        std::lock_guard lock(mutex_);
        for (const auto& l : listeners_)
            if (auto held = l.lock()) told.push_back(std::move(held));
    }
    for (const auto& t : told) (*t)();
}

}  // namespace quorvane::peer
