#pragma once
// Task requests of the account's preferences, privacy switches and presence.
#include <string>
#include <variant>

#include "net/client/client.hpp"

namespace quorvane {

namespace job {
//! "prefs:setStoreChatHistory"; ends with `StoreChatHistorySet`.
struct SetStoreChatHistory { client::ApiHandle client; std::string token; bool store = true; };
//! "prefs:setPrivacyFlags" with one switch: `key` is "hideOnlineStatus", "friendsOnlyDms" or
//! "discoverable" (a flag), or "friendRequestPrivacy" (a text); ends with `PrivacyFlagsSet`.
struct SetPrivacyFlag {
    client::ApiHandle client;
    std::string token;
    std::string key;
    std::variant<bool, std::string> value;
};
//! "friends:setPresenceStatus"; ends with `PrivacyFlagsSet`.
struct SetPresenceStatus { client::ApiHandle client; std::string token; std::string status; };
//! "prefs:signOutOtherSessions"; ends with `OtherSessionsSignedOut`.
struct SignOutOtherSessions { client::ApiHandle client; std::string token; };
//! "presence:heartbeat" on every tick: the status when not empty, the activity always; ends
//! with `HeartbeatDone`.
struct Heartbeat { client::ApiHandle client; std::string token; std::string status; std::string activity; };
//! "presence:heartbeat" timed ("Ping server"); ends with `PresenceHeartbeatDone`.
struct Ping { client::ApiHandle client; std::string token; };
}  // namespace job

using PrefsJob = std::variant<job::SetStoreChatHistory, job::SetPrivacyFlag,
                              job::SetPresenceStatus, job::SignOutOtherSessions, job::Heartbeat, job::Ping>;

}  // namespace quorvane
