#pragma once
// The one way out of the network loop toward the window: window commands and snapshots. Both
// are called on the network thread, the command before the snapshot of the same step; an
// implementation copies what it needs and posts it to the UI thread.
#include <cstdint>
#include <string>

#include "platform/desktop.hpp"
#include "platform/invite_camera.hpp"
#include "rt/subscriptions/connection_watch.hpp"
#include "rt/subscriptions/live_query.hpp"
#include "state/app_state.hpp"

namespace quorvane::app {

class LoopObserver {
public:
    virtual ~LoopObserver() = default;
    //! 0 hide the window, 1 show it, 2 quit the UI event loop.
    virtual void window_command(std::uint8_t command) = 0;
    //! A message is about to be reduced (the bridge counts the text edits it carries).
    virtual void step_begin(const StateMsg&) {}
    //! A snapshot of the state is due.
    virtual void publish_snapshot(const AppState& state) = 0;
    //! Clipboard and update-install work the step asked for, in the order asked, before the
    //! step's window command.
    virtual void ui_request(UiRequest) {}
    //! Every step ends here, published or not (tests watch the state through it).
    virtual void step_done(const AppState&) {}
    //! The desktop's dialogs and device lists the state may ask for; none without a window.
    virtual platform::DesktopHandle desktop() { return nullptr; }
    //! The audio devices the state records voice notes from; none without a device layer.
    virtual platform::AudioHostHandle audio() { return nullptr; }
    //! The camera the invite scanner scans with, asked whenever the subscriptions are built;
    //! none without a camera layer.
    virtual platform::InviteCameraHandle camera() { return nullptr; }
    //! The waits between the tries of a restore that could not reach the backend.
    virtual subscriptions::RestoreBackoff restore_backoff() { return subscriptions::shipped_restore_backoff; }
    //! The loop's periods, asked once at start; tests shorten them.
    virtual subscriptions::LiveTiming timing() { return subscriptions::shipped_timing; }
};

}  // namespace quorvane::app
