#pragma once
// The router: every backend function (`module:function`) goes through call_backend to its
// module's dispatcher.
#include <string>
#include <string_view>

#include "net/client/client.hpp"

namespace quorvane::client {

//! One backend call: "module:function", the arguments under camelCase keys, and the client.
struct BackendCall {
    std::string name;
    api::BackendObject args;
    ApiHandle client;
};

//! Hands the call to its module's dispatcher and returns the dispatcher's outcome unchanged.
//! A name without a colon or with an unknown module gives "unmapped path <name>".
runtime::Task<Outcome> call_backend(BackendCall call);

//! The dispatcher that serves `module`, or none for a module no dispatcher serves.
using Dispatcher = runtime::Task<Outcome> (*)(ApiHandle client, std::string module, std::string function,
                                              api::BackendObject args);
Dispatcher dispatcher_for(std::string_view module);

}  // namespace quorvane::client
