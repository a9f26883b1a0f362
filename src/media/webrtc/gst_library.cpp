#include "media/webrtc/gst_library.hpp"

#include <array>

#include "platform/loaded_library.hpp"

namespace quorvane::webrtc {
namespace {

// GObject's functions come with GStreamer's libraries, which depend on it.
constexpr std::array libraries = {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstsdp-1.0.so.0",
                                  "libgstwebrtc-1.0.so.0"};

#define QUORVANE_GST_SLOT(name) QUORVANE_FUNCTION_SLOT(GstLibrary, name)
constexpr platform::FunctionSlot<GstLibrary> slots[] = {QUORVANE_GST_FUNCTIONS(QUORVANE_GST_SLOT)};
#undef QUORVANE_GST_SLOT

std::expected<GstLibrary, std::string> load() {
    auto opened = platform::open_libraries(libraries, "GStreamer");
    if (!opened) return std::unexpected(opened.error());
    auto library = platform::fill_functions(*opened, slots, "GStreamer");
    if (library) library->gst_init(nullptr, nullptr);
    return library;
}

}  // namespace

const std::expected<GstLibrary, std::string>& load_gst_library() {
    static const std::expected<GstLibrary, std::string> loaded = load();
    return loaded;
}

}  // namespace quorvane::webrtc
