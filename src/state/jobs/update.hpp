#pragma once
// Task requests of the self-update: the check and download of a newer release.
#include <string>
#include <variant>

namespace quorvane {

namespace job {
//! Asks the update server for a newer release and saves it beside the executable; ends with
//! `UpdateDownloaded`.
struct DownloadUpdate {};
//! Checks the downloaded update once more before the restart; ends with `UpdateInstallChecked`.
struct CheckSavedUpdate {
    std::string path;
};
}  // namespace job

using UpdateJob = std::variant<job::DownloadUpdate, job::CheckSavedUpdate>;

}  // namespace quorvane
