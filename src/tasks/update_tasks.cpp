/*
 * Runs the update check and the check of a saved update as tasks that end in a window message.
 * Each task reads the settings anew, and a failure travels inside the message like any other
 * outcome.
 */
#include "tasks/update_tasks.hpp"

#include <utility>
#include <variant>

#include "tasks/update_check.hpp"

namespace quorvane::tasks {

namespace {

struct ToResult {
    UpdateCheckResult operator()(update_check::NoUpdate) const { return update_result::UpToDate{}; }
    // Takes the outcome by non-const reference so that the version can be moved out; the task does
    // not read it again.
    UpdateCheckResult operator()(update_check::UpdateSaved& s) const {
        return update_result::Downloaded{s.path.string(), 0, std::move(s.version)};
    }
    UpdateCheckResult operator()(update_check::UpdateError& e) const { return update_result::Failed{std::move(e)}; }
};

}  // namespace

runtime::Task<StateMsg> task_update_download(job::DownloadUpdate) {
    auto pending = update_check::download_update(update_check::configured_settings());
    update_check::CheckOutcome outcome = co_await std::move(pending);
    co_return WindowMsg{msg::UpdateDownloaded{std::visit(ToResult{}, outcome)}};
}

runtime::Task<StateMsg> task_update_install_check(job::CheckSavedUpdate job) {
    auto checked = update_check::check_saved_update(update_check::configured_settings(), job.path);
    // An empty optional means the saved file passed; a value says why it did not.
    co_return WindowMsg{msg::UpdateInstallChecked{checked ? std::nullopt : std::optional(std::move(checked.error()))}};
}

}  // namespace quorvane::tasks
