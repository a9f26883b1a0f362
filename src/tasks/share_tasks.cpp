/*
 * Lists the shareable screens and windows through a blocking job and wraps the listing in a
 * CallsMsg; a failed job still ends in a message, with no notice filled in here.
 */
#include "tasks/share_tasks.hpp"

#include "media/screenshare/share_sources.hpp"
#include "tasks/blocking_job.hpp"

namespace quorvane::tasks {

runtime::Task<StateMsg> task_blocking_c(job::ListShareSources) {
    auto listing = run_blocking_job<media::ShareSourceList>([] { return media::list_share_sources(); });
    auto outcome = co_await std::move(listing);
    msg::ShareSourcesLoaded loaded;
    if (outcome) {
        loaded.sources = std::move(outcome->sources);
        loaded.notice = std::move(outcome->notice);
    }
    co_return CallsMsg{std::move(loaded)};
}

}  // namespace quorvane::tasks
