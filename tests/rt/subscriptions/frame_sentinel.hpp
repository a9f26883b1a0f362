#pragma once
// Tells `gone` when its frame goes: a session aborted mid-wait is destroyed, not finished.
#include <future>
#include <memory>

namespace quorvane::testing {

struct FrameSentinel {
    std::shared_ptr<std::promise<void>> gone;
    ~FrameSentinel() {
        if (gone) gone->set_value();
    }
};

}  // namespace quorvane::testing
