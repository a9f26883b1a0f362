#pragma once
// A member's presence as the member column knows it: the last sign of life and what the backend
// said of the member with it. The friends list's rule holds: "offline" is the backend's last word
// once the member's last socket has gone, whatever the last-seen time, and "online", "idle" and
// "dnd" hold as long; without a word the last-seen time decides.
#include <cstdint>
#include <string_view>

#include "records/rules/presence.hpp"

namespace quorvane {

enum class MemberSaid : std::uint8_t { nothing, online, offline };

struct MemberSeen {
    std::int64_t last_seen_at = 0;
    MemberSaid said = MemberSaid::nothing;
    bool operator==(const MemberSeen&) const = default;
};

//! The backend's presence text as the column keeps it.
inline MemberSaid member_said(std::string_view presence) {
    if (presence == "offline") return MemberSaid::offline;
    return api::is_online(presence, 0, 0) ? MemberSaid::online : MemberSaid::nothing;
}

//! What is known of a member, against the time a member list gives: a later sign of life than
//! the one the backend said "offline" with means the member came back.
inline MemberSeen with_list_time(MemberSeen known, std::int64_t listed) {
    if (listed <= known.last_seen_at) return known;
    return {listed, known.said == MemberSaid::offline ? MemberSaid::nothing : known.said};
}

inline bool seen_online(const MemberSeen& seen, std::int64_t now_ms) {
    constexpr std::string_view words[] = {"", "online", "offline"};
    return api::is_online(words[static_cast<std::size_t>(seen.said)], seen.last_seen_at, now_ms);
}

}  // namespace quorvane
