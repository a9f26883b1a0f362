#pragma once
// The table of server sizes the benchmarks of large servers run over.
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quorvane::bench {

//! The sizes of a list "N,M,..."; none when it names none.
inline std::vector<int> parse_server_sizes(const char* p) {
    std::vector<int> sizes;
    while (*p != '\0') {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        if (n > 0) sizes.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

//! The server sizes of --members=N,M,... among the arguments, else of QUORVANE_MEMBERS (which
//! `./dev bench --members=...` sets, as the other benchmarks take no such argument), else 500,
//! 5,000, 20,000 and 50,000.
inline std::vector<int> server_sizes(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--members=")) continue;
        if (auto sizes = parse_server_sizes(argv[i] + 10); !sizes.empty()) return sizes;
    }
    if (const char* env = std::getenv("QUORVANE_MEMBERS"); env != nullptr) {
        if (auto sizes = parse_server_sizes(env); !sizes.empty()) return sizes;
    }
    return {500, 5'000, 20'000, 50'000};
}

}  // namespace quorvane::bench
