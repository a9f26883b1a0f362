#pragma once
// Opening a web link with the desktop's default handler.
#include <string_view>

namespace quorvane::platform {

//! True for an http or https link (scheme in any letter case). Everything else, file paths,
//! other schemes and option-like text included, is never handed to the desktop.
bool is_openable_link(std::string_view target);

//! Opens an openable link in the background with xdg-open, passing it as one argument that no
//! shell parses. Returns at once; other targets and failures to start are ignored.
void open_in_shell(std::string_view target);

}  // namespace quorvane::platform
