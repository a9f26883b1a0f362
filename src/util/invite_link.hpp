#pragma once
// The invite link of a server, one text wherever it is handed out: "Copy link" puts it on the
// clipboard and the invite QR code draws it. It uses the scheme the client registers, so a link
// followed elsewhere opens the client's join confirmation; pasted into the join field or scanned
// it joins as well.
#include <string>
#include <string_view>

namespace quorvane::util {

inline constexpr std::string_view invite_link_prefix = "ozmira://join/";
//! What the user is told of a link whose code names no server (any more).
inline constexpr std::string_view dead_link_text = "That server link is no longer valid";

inline std::string invite_link(std::string_view code) {
    std::string link(invite_link_prefix);
    link += code;
    return link;
}

}  // namespace quorvane::util
