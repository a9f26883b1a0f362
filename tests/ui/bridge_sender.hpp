#pragma once
// A sender for a bridge under test, whose messages go nowhere; the application object exists first.
#include "gui_app.hpp"
#include "runtime/channel.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::testing {

inline AppSender bridge_sender() {
    gui_app();
    return runtime::make_channel<StateMsg>().first;
}

}  // namespace quorvane::testing
