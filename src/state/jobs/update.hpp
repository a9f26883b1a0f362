#pragma once
// Task requests of the self-update: the check and download of a newer release.
#include <string>
#include <variant>

#include "state/area_variant.hpp"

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

using UpdateJobVariant = std::variant<job::DownloadUpdate, job::CheckSavedUpdate>;
//! Its copies, moves and destruction are compiled once, in jobs/update.cpp.
using UpdateJob = AreaVariant<UpdateJobVariant>;

}  // namespace quorvane
