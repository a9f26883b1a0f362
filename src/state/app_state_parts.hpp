#pragma once
// What AppState's members share across their files. Each file completes a few areas' default
// state, moves and destruction, which are a second or more of compile time each.
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! The first effect of a new state: the connect task for `connect_url` and the read of the
//! saved sign-in.
Effect start_effect(std::string connect_url, const crypto::LocalFolder& local);

//! The call area at sign-out: a call that rang here stops ringing; the mute switches are cleared
//! in place and the share's sources and system-audio choice stay; everything else is emptied.
void reset_calls_for_sign_out(CallState& calls);

}  // namespace quorvane
