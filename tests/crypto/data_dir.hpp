#pragma once
// A data folder under a private home for one test: the protected files' key, the keyring and
// the data folder all stay inside a temporary folder that goes at the end.
#include <filesystem>

#include "util/private_home.hpp"

namespace quorvane::testing {

struct DataDir {
    DataDir() { std::filesystem::create_directories(path); }
    PrivateHome home;
    std::filesystem::path path = home.data_dir();
};

}  // namespace quorvane::testing
