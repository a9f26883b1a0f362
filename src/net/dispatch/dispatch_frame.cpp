#include "net/dispatch/dispatch_frame.hpp"

namespace quorvane::client {

Outcome unknown_function(std::string_view module, std::string_view function) {
    return std::unexpected("unmapped path " + std::string(module) + ":" + std::string(function));
}

}  // namespace quorvane::client

namespace quorvane::api {

std::optional<std::string> json_get_str(const BackendObject& args, std::string_view key) {
    auto it = args.find(key);
    if (it == args.end()) return std::nullopt;
    if (const auto* s = it->second.as_string()) return *s;
    return std::nullopt;
}

}  // namespace quorvane::api
