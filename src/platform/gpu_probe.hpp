#pragma once
// Whether this session's OpenGL can only be a software rasterizer. Such a rasterizer takes about
// half a second and tens of megabytes to load and start, where Qt Quick's own software renderer
// draws the same window at once: the start-up asks here before the first window exists.
#include <string_view>

namespace quorvane::platform {

//! True when Mesa is told to rasterize in software, when no GPU device node can be opened, or
//! when the X server in use offers no direct rendering (a virtual or remote display). Asks
//! without loading any OpenGL library; `display` is the X display name, empty for none.
bool only_software_opengl(std::string_view display);

}  // namespace quorvane::platform
