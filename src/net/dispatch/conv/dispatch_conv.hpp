#pragma once
// The conversation dispatcher's function table as its callers and tests see it: which messages
// and conversations functions it serves and how a failed request ends each of them. The
// dispatcher itself is in dispatchers.hpp.
#include <vector>

#include "net/dispatch/dispatch_call.hpp"

namespace quorvane::dispatch_conv {

//! Every function served, in table order.
std::vector<client::FunctionFailure> failure_table();

}  // namespace quorvane::dispatch_conv
