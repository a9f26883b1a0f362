#pragma once
// The about page's update line and the tray's failure: each cause and kind has its words here.
#include <optional>
#include <string>

#include "records/update_failure.hpp"
#include "state/areas/window.hpp"
#include "state/msg/window.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! Why an update check or download ended without a saved update.
std::string update_failure_words(const api::UpdateFailure& failure);
//! Why the saved update is not installed.
std::string install_failure_words(const api::InstallFailure& failure);
//! The text of one update line.
std::string update_text(const UpdateLine& line);
//! The about page's update line; none before anything was asked.
std::optional<std::string> update_text(const AppState& state);

//! Why the tray icon could not be set up.
std::string tray_failure_words(const tray_event::Failed& failure);

}  // namespace quorvane::status
