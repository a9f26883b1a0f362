#include "net/dispatch/router.hpp"

#include <algorithm>
#include <array>

#include "net/dispatch/dispatchers.hpp"

namespace quorvane::client {

namespace {

struct Module {
    std::string_view name;
    Dispatcher dispatcher;
};

// Nineteen modules, seven dispatchers. Module names are compared byte for byte.
constexpr auto modules = std::to_array<Module>({
    {"auth", &dispatch_auth::dispatch},
    {"email", &dispatch_auth::dispatch},
    {"prefs", &dispatch_auth::dispatch},
    {"typing", &dispatch_auth::dispatch},
    {"presence", &dispatch_auth::dispatch},
    {"messages", &dispatch_conv::dispatch},
    {"conversations", &dispatch_conv::dispatch},
    {"bots", &dispatch_misc::dispatch},
    {"reports", &dispatch_misc::dispatch},
    {"admin", &dispatch_misc::dispatch},
    {"peer", &dispatch_media::dispatch},
    {"calls", &dispatch_media::dispatch},
    {"voice", &dispatch_media::dispatch},
    {"friends", &dispatch_friends::dispatch},
    {"profile", &dispatch_profile::dispatch},
    {"groupKeys", &dispatch_profile::dispatch},
    {"servers", &dispatch_servers::dispatch},
    {"channels", &dispatch_servers::dispatch},
    {"roles", &dispatch_servers::dispatch},
});

}  // namespace

Dispatcher dispatcher_for(std::string_view module) {
    const auto route = std::ranges::find(modules, module, &Module::name);
    return route == modules.end() ? nullptr : route->dispatcher;
}

runtime::Task<Outcome> call_backend(BackendCall call) {
    const auto colon = call.name.find(':');
    if (colon == std::string::npos) {
        co_return std::unexpected(Failure{Failure::Kind::Local, "unmapped path " + call.name});
    }
    std::string module = call.name.substr(0, colon);
    std::string function = call.name.substr(colon + 1);
    const Dispatcher dispatcher = dispatcher_for(module);
    if (!dispatcher) co_return std::unexpected(Failure{Failure::Kind::Local, "unmapped path " + call.name});
    co_return co_await dispatcher(std::move(call.client), std::move(module), std::move(function), std::move(call.args));
}

}  // namespace quorvane::client
