#pragma once
// Task requests of the account's presence. The privacy page's requests are settings jobs.
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"

namespace quorvane {

namespace job {
//! "friends:setPresenceStatus"; ends with `PrivacyFlagsSet`.
struct SetPresenceStatus { client::ApiHandle client; std::string token; std::string status; };
//! "presence:heartbeat" on every tick: the status when not empty, the activity always; ends
//! with `HeartbeatDone`.
struct Heartbeat { client::ApiHandle client; std::string token; std::string status; std::string activity; };
//! "presence:heartbeat" timed ("Ping server"); ends with `PresenceHeartbeatDone`.
struct Ping { client::ApiHandle client; std::string token; };
}  // namespace job

using PrefsJob = std::variant<job::SetPresenceStatus, job::Heartbeat, job::Ping>;

}  // namespace quorvane
