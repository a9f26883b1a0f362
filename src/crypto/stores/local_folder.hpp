#pragma once
// Where one client keeps its files: the data folder, decided once at start-up and handed to
// whatever reads or writes there, and the one queue that its disk and keyring work runs on.
#include <filesystem>
#include <memory>

#include "runtime/serial_queue.hpp"

namespace quorvane::crypto {

struct LocalFolder {
    std::filesystem::path data_dir;
    //! Every read and write of the stores goes through here, in the order the steps asked.
    std::shared_ptr<runtime::SerialQueue> disk = std::make_shared<runtime::SerialQueue>();
};

}  // namespace quorvane::crypto
