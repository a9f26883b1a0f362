#pragma once
// The auth dispatcher: modules auth, email, prefs, presence and typing.
#include <span>
#include <string>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_auth {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function served, in table order.
std::span<const dispatch::Row> rows();

}  // namespace quorvane::dispatch_auth
