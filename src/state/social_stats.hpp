#pragma once
// The friend counters the friends panel shows, as the live list last delivered them.
#include <cstdint>

namespace quorvane {

//! The four friend counters, each 0 when the backend gave none.
struct SocialStats {
    std::uint32_t friends_total = 0;
    std::uint32_t friends_online = 0;
    std::uint32_t incoming_pending = 0;
    std::uint32_t outgoing_pending = 0;
    bool operator==(const SocialStats&) const = default;
};

}  // namespace quorvane
