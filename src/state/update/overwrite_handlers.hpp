#pragma once
// The channel permission overwrites' handlers (channel_overwrites.cpp), which the roles' reducer
// hands their messages.
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"
#include "state/msg/roles.hpp"

namespace quorvane::update {

struct OverwriteHandlers {
    AppState& state;
    ServersState& s = state.servers;

    Effect operator()(msg::OpenChannelOverwrites&);
    Effect operator()(msg::CloseChannelOverwrites&);
    Effect operator()(msg::OverwritesLoaded&);
    Effect operator()(msg::SelectOverwriteRole&);
    Effect operator()(msg::SetOverwriteState&);
    Effect operator()(msg::OverwriteSet&);

    //! Saves the open channel's overwrite of `role` as the grid shows it now.
    Effect save_overwrite(const std::string& role);
};

}  // namespace quorvane::update
