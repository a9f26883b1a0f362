#pragma once
// A voice channel's participant as the channel's voice list answers it.
#include "records/value/backend_value.hpp"

namespace quorvane::api {

BackendValue reshape_voice_participant(const RestValue& item);

}  // namespace quorvane::api
