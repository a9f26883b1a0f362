#pragma once
// A change to a server's member list that no frame of the server tells: a member in view whose
// presence notice came without a name may have renamed. The reducer marks the server; the list's
// task reads the list again at its next period. Shared by the state and that task; safe across
// threads.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace quorvane {

class MemberListMarks {
public:
    void mark(std::string_view server_id) {
        std::lock_guard lock(mutex_);
        marked_.emplace(server_id);
    }
    //! Whether the server was marked since the last call; takes the mark.
    bool take(std::string_view server_id) {
        std::lock_guard lock(mutex_);
        const auto it = marked_.find(server_id);
        if (it == marked_.end()) return false;
        marked_.erase(it);
        return true;
    }

private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> marked_;
};

}  // namespace quorvane
