#pragma once
// The seven dispatchers, one per group of backend modules; the router picks one by module.
#include <string>

#include "net/dispatch/dispatch_frame.hpp"

// auth, email, prefs, typing, presence
namespace quorvane::dispatch_auth {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// messages, conversations
namespace quorvane::dispatch_conv {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// bots, reports, admin
namespace quorvane::dispatch_misc {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// peer, calls, voice
namespace quorvane::dispatch_media {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// friends
namespace quorvane::dispatch_friends {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// profile, groupKeys
namespace quorvane::dispatch_profile {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}

// servers, channels, roles
namespace quorvane::dispatch_servers {
runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
}
