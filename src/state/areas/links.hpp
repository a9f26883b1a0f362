#pragma once
// Links opened into the client, and the join confirmation of a server link.
#include <optional>
#include <string>

namespace quorvane {

struct LinkState {
    //! A link that came before the backend client: resolved once the client is up.
    std::optional<std::string> pending_link;
    // The join confirmation of a resolved server link.
    bool join_confirm_open = false;
    std::string join_preview_name;
    std::string join_preview_icon_url;
    std::string join_preview_invite_code;
    bool join_preview_invites_paused = false;
};

}  // namespace quorvane
