#pragma once
// A keyed subscription: a task that runs while its key is wanted and sends its own messages.
#include <string>

#include "runtime/asio.hpp"

namespace quorvane::rt {

struct Subscription {
    std::string key;
    //! Not started until the registry spawns it: building one must cost nothing and do nothing.
    runtime::Task<void> future;
};

}  // namespace quorvane::rt
