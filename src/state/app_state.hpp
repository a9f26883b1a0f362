#pragma once
// The one record of everything the client knows and shows. Owned by the network loop and
// changed only by the reducer, one message at a time, so it needs no lock; only the shared
// handles below are read by other threads, each under its own atomic or mutex. Each area's
// record has its header in state/areas/; this one includes them all.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/stores/local_folder.hpp"
#include "crypto/stores/settings_record.hpp"
#include "platform/audio_input.hpp"
#include "platform/desktop.hpp"
#include "platform/voice_note_recorder.hpp"
#include "state/areas/admin.hpp"
#include "state/areas/auth.hpp"
#include "state/areas/calls.hpp"
#include "state/areas/connection.hpp"
#include "state/areas/conversations.hpp"
#include "state/areas/crypto.hpp"
#include "state/areas/friends.hpp"
#include "state/areas/images.hpp"
#include "state/areas/links.hpp"
#include "state/areas/mono_clock.hpp"
#include "state/areas/peer.hpp"
#include "state/areas/profile.hpp"
#include "state/areas/servers.hpp"
#include "state/areas/settings.hpp"
#include "state/areas/settings_window.hpp"
#include "state/areas/step_time.hpp"
#include "state/areas/toast.hpp"
#include "state/areas/window.hpp"
#include "state/effect.hpp"

namespace quorvane {

//! What start-up read of the data folder before the first step: the plain settings files (the
//! window's scale and panel widths are right from the first frame) and the lines for the user
//! about them. The saved sign-in, a protected file, is read by a job.
struct StartFiles {
    crypto::LocalFolder folder;
    crypto::PersistedSettings settings;
    crypto::PanelWidths panels;
    std::vector<std::string> notices;
    //! Where the backend's address is set, when none was: the built-in one is in use.
    std::optional<std::string> address_hint;
};

struct AppState {
    ConnectionState connection;
    ToastState toast;
    WindowState window;
    SettingsState settings;
    PanelState panels;
    ActivityState activity;
    LinkState links;
    ImageState images;
    // Account-bound: emptied whole by reset_for_sign_out.
    AuthFormState auth;
    VerifyState verify;
    FriendsState friends;
    ProfileState profile;
    ConversationsState conversations;
    SearchState search;
    CallState calls;
    NavigationState navigation;
    ServersState servers;
    VoiceState voice;
    AdminState admin;
    BotsState bots;
    SettingsWindowState settings_window;
    UserSettingsState user_settings;
    CryptoState crypto;
    PeerLinksState peer;

    //! When the step being reduced runs: the loop stamps it before each step and before the first
    //! snapshot. No reducer reads a clock of its own.
    StepTime now;

    //! The state at start from what start-up read of the data folder, and the first effect:
    //! the connect task for `api_url` and the read of the saved sign-in.
    static std::pair<AppState, Effect> create(std::string api_url, StartFiles files = {});

    //! This client's data folder and its disk queue, decided at start-up.
    crypto::LocalFolder local;

    //! The desktop's dialogs and device lists; none in a state without a window.
    platform::DesktopHandle desktop;
    //! The audio devices voice notes are recorded from; none without a device layer.
    platform::AudioHostHandle audio;
    //! How long a looked-up member presence counts as fresh (`shipped_presence_refresh`); the
    //! loop's timing sets it.
    MonoClock::duration presence_refresh = shipped_presence_refresh;
    //! The typing line's periods; the loop's timing sets them.
    TypingPeriods typing_periods;

    //! A voice note is being recorded (from the record press until its stop or failed start).
    bool voice_note_recording = false;
    //! The recorder slot shared with the voice-note tasks; sign-out swaps in an empty one, so a
    //! recording of one account is stopped and never attached for the next.
    std::shared_ptr<platform::VoiceNoteSlot> voice_note_recorder = std::make_shared<platform::VoiceNoteSlot>();

    //! Shows the toast's words for 3 s, at once when none shows, else after the toasts before it
    //! (an important one before every ordinary one). A toast shown or waiting already is not
    //! queued again; the one shown starts its 3 s again.
    void set_toast(const Toast& raised, bool important = false);
    //! The toast shown goes (its time is up, or the user dismissed it) and the next one shows.
    void next_toast();

    //! Back to the signed-out phase: the session and everything bound to the account go, the
    //! connection, settings, window, panels, activity and a waiting link stay.
    void reset_for_sign_out();

    //! The job that writes the settings as they stand to "settings.json" (after any write asked
    //! for before); a failed write is shown as the toast.
    Effect persist_settings() const;
};

}  // namespace quorvane
