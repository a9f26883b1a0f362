#pragma once
// The user's current one-to-one call, followed from the backend's call signals (and a periodic
// look at "calls:myCall"), posted as MyCallLoaded after every change.
#include <optional>

#include "records/call_records.hpp"
#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

//! The call after `signal`, or none when the signal changes nothing. A signal naming another call
//! than the current one leaves it alone: an "ended" of an old call does not hang up the new one,
//! and a second call ringing in does not replace the one being talked on.
std::optional<std::optional<api::MyCall>> apply_call_frame(const std::optional<api::MyCall>& current,
                                                           const api::CallSignal& signal);

runtime::Task<void> watch_my_call(client::ApiHandle client, AppSender tx, LiveTiming timing = shipped_timing);

}  // namespace quorvane::subscriptions
