#pragma once
// Which conversations carry a group key, and what a member is told while its key is missing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane::crypto {

//! Group chats, server channels and voice channels keep their history under a group key.
inline bool group_keyed_kind(std::string_view kind) {
    constexpr std::array<std::string_view, 3> kinds{"group", "channel", "voice"};
    for (auto k : kinds)
        if (k == kind) return true;
    return false;
}

inline constexpr std::string_view no_public_keys =
    "No members have a public key yet — everyone must open the app once to publish keys";
inline constexpr std::string_view package_missing =
    "Group key exists but this device has no package yet — ask a member to re-open the chat";
inline constexpr std::string_view package_stale =
    "This device's key for this chat is out of date. Ask another member to open this chat once — it'll refresh "
    "automatically the next time you open it too.";

//! Why a conversation's group key could not be had. Some failures end only when someone else
//! acts (a key sealed for this device, members' public keys to seal a first key for): those
//! are waited for, the others shown.
struct GroupKeyFailure {
    enum class Kind : std::uint8_t { Failed, AwaitsAMember };
    GroupKeyFailure(std::string t, Kind k = Kind::Failed) : text(std::move(t)), kind(k) {}
    GroupKeyFailure(const char* t) : text(t) {}
    std::string text;
    Kind kind = Kind::Failed;
    bool operator==(const GroupKeyFailure&) const = default;
};

}  // namespace quorvane::crypto
