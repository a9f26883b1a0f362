/*
 * Turns one participant of a voice list from snake_case JSON into a camelCase object.
 */
#include "records/voice_participant.hpp"

#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::api {

BackendValue reshape_voice_participant(const RestValue& item) {
    const auto* joined = rest_member(item, "joined_at");
    BackendObject out;
    out["userId"] = value_get_string(item, "user_id");
    out["displayName"] = value_get_string(item, "display_name");
    // A time that is missing or not a number becomes 0.0; an integer is stored as a double.
    out["joinedAt"] = joined && joined->is_number() ? joined->get<double>() : 0.0;
    return out;
}

}  // namespace quorvane::api
