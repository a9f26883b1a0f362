#pragma once
// A benchmark that measures each size in a fresh process runs itself again as "--one=N"; that
// child prints its figures on one line that starts with "RESULT ".
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::bench {

//! The size this process measures alone when it is such a child.
inline std::optional<int> one_size(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--one=")) return std::atoi(argv[i] + 6);
    return std::nullopt;
}

//! This program run again for one size: its last "RESULT " line, or nothing when it failed.
inline std::optional<std::string> result_of_one(const char* self, int size) {
    const std::string command = std::string("'") + self + "' --one=" + std::to_string(size);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) return std::nullopt;
    std::optional<std::string> result;
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr)
        if (std::string_view(line).starts_with("RESULT ")) result = line;
    return pclose(child) == 0 ? result : std::nullopt;
}

}  // namespace quorvane::bench
