#include "platform/host_name.hpp"

#include <unistd.h>

#include <array>

namespace quorvane::platform {

std::string host_name() {
    std::array<char, 256> buffer{};
    // One byte short of the buffer: a name cut at the limit still ends with its terminator.
    if (gethostname(buffer.data(), buffer.size() - 1) != 0 || buffer[0] == '\0') return "device";
    return std::string(buffer.data());
}

}  // namespace quorvane::platform
