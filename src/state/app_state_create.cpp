// The state at start, from what start-up read of the data folder.
#include <string>
#include <utility>

#include "state/app_state.hpp"
#include "state/app_state_parts.hpp"

namespace quorvane {

std::pair<AppState, Effect> AppState::create(std::string api_url, StartFiles files) {
    // Built in place: a state moved into the pair would compile a move and a destruction of
    // every area here.
    std::pair<AppState, Effect> out;
    AppState& state = out.first;
    std::string connect_url = api_url;
    state.connection.api_url = std::move(api_url);
    state.connection.address_hint = std::move(files.address_hint);
    state.local = std::move(files.folder);
    const auto& widths = files.panels;
    state.panels.sidebar_width = widths.sidebar;
    state.panels.members_panel_width = widths.members;
    state.panels.members_panel_pos = widths.members;
    state.panels.members_panel_target = widths.members;
    state.settings = settings_from(files.settings);
    state.settings.stored = files.settings;
    for (const auto& notice : files.notices) state.set_toast(said_toast(ToastCause::StoreNotice, notice), true);
    out.second = start_effect(std::move(connect_url), state.local);
    return out;
}

}  // namespace quorvane
