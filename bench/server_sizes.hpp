#pragma once
// The table of server sizes the benchmarks of large servers run over.
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quorvane::bench {

//! The server sizes of --members=N,M,... among the arguments (./dev bench hands every benchmark
//! the same ones), else 500, 5,000, 20,000 and 50,000.
inline std::vector<int> server_sizes(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--members=")) continue;
        std::vector<int> sizes;
        for (const char* p = argv[i] + 10; *p != '\0';) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p) break;
            if (n > 0) sizes.push_back(static_cast<int>(n));
            p = *end == ',' ? end + 1 : end;
        }
        if (!sizes.empty()) return sizes;
    }
    return {500, 5'000, 20'000, 50'000};
}

}  // namespace quorvane::bench
