#pragma once
// What every area's reducer file shares: the state, effects and the request guard. A file adds
// the messages and jobs of the areas it handles (state/msg/<area>.hpp, state/jobs/<area>.hpp);
// only reduce.cpp sees every message.
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! A backend task needs the client and a signed-in session; without them a handler does nothing.
inline bool can_call(const AppState& state) { return state.connection.client && state.connection.session; }

}  // namespace quorvane::update
