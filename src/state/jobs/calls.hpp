#pragma once
// Task requests of the one-to-one call: the decline and the two hang-ups. Accepting is the call
// session's own request.
#include <cstdint>
#include <variant>

#include "state/jobs/call.hpp"

namespace quorvane {

//! The single-call tasks of calls (`job::Call`, read in src/tasks/call_tasks.cpp); each ends
//! with `CallRequestDone`.
enum class CallsTask : std::uint8_t {
    Decline,           // "calls:respond" with `accept` false; the failure text as it came
    EndCall,           // "calls:endCall" on hang-up or cancel; the failure text as it came
    EndFailedCall,     // "calls:endCall" after the media failed; never an error
};

namespace job {
//! Lists the screens and windows to share, on a blocking thread; ends with `ShareSourcesLoaded`.
struct ListShareSources {};
}  // namespace job

using CallsJob = std::variant<job::Call<CallsTask>, job::ListShareSources>;

}  // namespace quorvane
