#pragma once
// Task requests of the account's presence. The privacy page's requests are settings jobs.
#include <cstdint>
#include <string>
#include <variant>

#include "net/client/api_handle.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call tasks of the account's presence (`job::Call`, read in src/tasks/prefs_tasks.cpp).
enum class PrefsTask : std::uint8_t {
    SetPresenceStatus,  // "friends:setPresenceStatus"; `PrivacyFlagsSet`
    Heartbeat,          // "presence:heartbeat" on every tick; `HeartbeatDone`
};

namespace job {
//! "presence:heartbeat" timed ("Ping server"); ends with `PresenceHeartbeatDone`.
struct Ping { client::ApiHandle client; std::string token; };
}  // namespace job

using PrefsJobVariant = std::variant<job::Call<PrefsTask>, job::Ping>;
//! Its copies, moves and destruction are compiled once, in jobs/prefs.cpp.
using PrefsJob = AreaVariant<PrefsJobVariant>;

}  // namespace quorvane
