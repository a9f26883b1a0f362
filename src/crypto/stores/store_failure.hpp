#pragma once
// Why a local store could not be written, as the stores say it: the file and the system's reason.
// The stores have no kinds of failure of their own; the line that shows one frames these words.
#include <string>

namespace quorvane::crypto {

struct StoreFailure {
    std::string reason;
    bool operator==(const StoreFailure&) const = default;
};

}  // namespace quorvane::crypto
