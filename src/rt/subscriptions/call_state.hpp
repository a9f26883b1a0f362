#pragma once
// The user's current one-to-one call, followed from the backend's call signals (and a periodic
// look at "calls:myCall"), posted as MyCallLoaded after every change. A call ringing in is
// looked up first, so the record names its caller; after a reconnect or lost frames the current
// call is looked up again.
#include <cstdint>
#include <optional>
#include <string>

#include "records/call_records.hpp"
#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

//! What the backend's record of a call said when it was asked ("calls:getCall").
struct CallRecordCheck {
    enum class Kind : std::uint8_t {
        Unknown,  // not asked, or no answer came: the frame is taken as it stands
        Gone,     // refused, or the call neither rings nor runs: nothing to show
        Found,
    };
    Kind kind = Kind::Unknown;
    std::string caller_id{};
    std::string status{};  // "ringing" or "active"
};

//! The call after `signal`, or none when the signal changes nothing. A signal naming another call
//! than the current one leaves it alone: an "ended" of an old call does not hang up the new one,
//! and a second call ringing in does not replace the one being talked on, unless its caller is
//! the peer of that call. A call ringing in takes its caller and status from `record`, and one
//! the backend does not hold rings nowhere.
std::optional<std::optional<api::MyCall>> apply_call_frame(const std::optional<api::MyCall>& current,
                                                           const api::CallSignal& signal,
                                                           const CallRecordCheck& record = {});

runtime::Task<void> watch_my_call(client::ApiHandle client, AppSender tx, LiveTiming timing = shipped_timing);

}  // namespace quorvane::subscriptions
