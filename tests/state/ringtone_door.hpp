#pragma once
// The clients' sound player needs an audio output, which this machine lacks: the ringtone's
// requests are taken at the player's door instead, where the player would receive them. One
// door for the whole program while it stands.
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/sound_requests.hpp"

namespace quorvane::testing {

struct RingtoneDoor {
    using Kind = platform::SoundRequest::Kind;
    RingtoneDoor() {
        platform::install_sound_player([this]() -> std::optional<platform::SoundSender> {
            return platform::SoundSender([this](platform::SoundRequest r) {
                std::lock_guard lock(m);
                if (r.kind == Kind::StartRingtone || r.kind == Kind::StopRingtone) heard.push_back(r.kind);
                return true;
            });
        });
    }
    ~RingtoneDoor() { platform::install_sound_player({}); }
    RingtoneDoor(const RingtoneDoor&) = delete;
    RingtoneDoor& operator=(const RingtoneDoor&) = delete;

    //! Whether the ringtone sounds now.
    bool rings() {
        std::lock_guard lock(m);
        return !heard.empty() && heard.back() == Kind::StartRingtone;
    }
    //! How often it was started.
    std::size_t starts() {
        std::lock_guard lock(m);
        return static_cast<std::size_t>(std::ranges::count(heard, Kind::StartRingtone));
    }

    std::mutex m;
    std::vector<Kind> heard;
};

}  // namespace quorvane::testing
