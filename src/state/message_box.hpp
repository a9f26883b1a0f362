#pragma once
// A message held by pointer, so that a type holding one (the follow-up job) is complete without
// every message type: completing StateMsg is what made each file that names a Job heavy.
#include "state/deep_box.hpp"

namespace quorvane {

struct StateMsg;

//! One message; copies are deep (the members are instantiated in emit_message.cpp, the one file
//! of the effects that sees every message).
using MessageBox = DeepBox<StateMsg>;
extern template class DeepBox<StateMsg>;

}  // namespace quorvane
