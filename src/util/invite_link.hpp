#pragma once
// The invite link of a server, one text wherever it is handed out: "Copy link" puts it on the
// clipboard and the invite QR code draws it. It uses the scheme the client registers, so a link
// followed elsewhere opens the client's join confirmation; pasted into the join field or scanned
// it joins as well.
#include <string>
#include <string_view>

namespace quorvane::util {

inline constexpr std::string_view invite_link_prefix = "ozmira://join/";

inline std::string invite_link(std::string_view code) {
    std::string link(invite_link_prefix);
    link += code;
    return link;
}

}  // namespace quorvane::util
