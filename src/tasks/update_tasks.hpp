#pragma once
// The self-update's check and download, as the task the reducer starts on `CheckForUpdates`.
#include "runtime/asio.hpp"
#include "state/job.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::tasks {

//! Ends with `UpdateDownloaded`.
runtime::Task<StateMsg> task_update_download(job::DownloadUpdate job);

//! Ends with `UpdateInstallChecked`.
runtime::Task<StateMsg> task_update_install_check(job::CheckSavedUpdate job);

}  // namespace quorvane::tasks
