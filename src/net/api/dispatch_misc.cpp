#include "net/api/dispatchers.hpp"

namespace quorvane::dispatch_misc {

// Serves bots, reports, admin. No function is served yet: every name is an unknown function.
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args) {
    (void)client;
    (void)args;
    co_return client::unknown_function(module, function);
}

}  // namespace quorvane::dispatch_misc
