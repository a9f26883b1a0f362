#pragma once
// The auth dispatcher's function table as its callers and tests see it: which functions it
// serves and how a failed request ends each of them. The dispatcher itself is in dispatchers.hpp.
#include <string_view>
#include <vector>

#include "net/api/failure_mapping.hpp"

namespace quorvane::dispatch_auth {

struct FunctionFailure {
    std::string_view module;
    std::string_view function;
    client::FailureMapping mapping;
};

//! Every function served, in table order.
std::vector<FunctionFailure> failure_table();

}  // namespace quorvane::dispatch_auth
