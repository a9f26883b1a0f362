#pragma once
// Task requests of the self-update: the check and download of a newer release.
#include <variant>

namespace quorvane {

namespace job {
//! Asks the update server for a newer release and saves it beside the executable; ends with
//! `UpdateDownloaded`.
struct DownloadUpdate {};
}  // namespace job

using UpdateJob = std::variant<job::DownloadUpdate>;

}  // namespace quorvane
