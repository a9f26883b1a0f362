#include "tasks/update_tasks.hpp"

namespace quorvane::tasks {

// This build has no update server to ask: the check says so rather than claiming the client
// is up to date.
runtime::Task<StateMsg> task_update_download(job::DownloadUpdate) {
    co_return WindowMsg{msg::UpdateDownloaded{update_result::Failed{"updates are not available in this build"}}};
}

}  // namespace quorvane::tasks
