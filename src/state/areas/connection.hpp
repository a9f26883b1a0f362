#pragma once
// The connection area: the backend, the session and the realtime link's state.
#include <cstdint>
#include <optional>
#include <string>

#include "net/client/api_handle.hpp"
#include "records/user_records.hpp"
#include "state/areas/mono_clock.hpp"

namespace quorvane {

//! Sign-out empties `session` and the two flags alone (reset_for_sign_out); a field added here
//! is kept unless it is added there too.
struct ConnectionState {
    std::string api_url;  // the backend base URL the state was built for
    //! What the server line says of the link (status::server_text makes its words).
    enum class Line : std::uint8_t { Connecting, Connected, Unreachable, Reconnecting, AlreadyConnected, RestoreFailed };
    Line line = Line::Connecting;
    client::ApiHandle client;                  // absent until the first ServerConnected
    std::optional<std::string> saved_session;  // the token of "session.txt", until used
    std::optional<api::AuthSession> session;   // present exactly while signed in
    //! The realtime socket of the session closed and has not opened again yet.
    bool link_lost = false;
    //! When it closed (ms since the epoch): presence is judged as of then until it opens again.
    std::int64_t link_lost_at_ms = 0;
    //! When it opened again after the last loss; none before any loss.
    std::optional<MonoClock::time_point> link_back_at;
    //! The restore of the saved sign-in could not reach the backend and is tried again by itself.
    bool restore_retrying = false;
    //! Why "session.txt" is there but could not be opened (its key cannot be had now): it is read
    //! again on the restore's back-off and on Retry until it opens or the user signs in.
    std::optional<std::string> saved_session_notice;
    //! Whether the backend has answered this client: "Connected to server" is said only once it has.
    enum class Reach : std::uint8_t { Asking, Answered, Unreachable };
    Reach reach = Reach::Asking;
    //! Where the backend's address is set, for a copy that runs on the built-in one.
    std::optional<std::string> address_hint;
};

}  // namespace quorvane
