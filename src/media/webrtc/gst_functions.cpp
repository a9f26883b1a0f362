#include "media/webrtc/gst_functions.hpp"

#if !QUORVANE_LINK_GSTREAMER
#include <array>

#include "platform/loaded_library.hpp"
#endif

namespace quorvane::webrtc {
namespace {

#if QUORVANE_LINK_GSTREAMER

std::expected<GstFunctions, std::string> resolve() {
    GstFunctions table;
#define QUORVANE_GST_LINKED(name) table.name = &::name;
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_LINKED)
#undef QUORVANE_GST_LINKED
    return table;
}

#else

constexpr std::array libraries = {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstsdp-1.0.so.0",
                                  "libgstwebrtc-1.0.so.0"};

std::expected<GstFunctions, std::string> resolve() {
    auto opened = platform::open_libraries(libraries, "GStreamer");
    if (!opened) return std::unexpected(opened.error());
    GstFunctions table;
    // Each function found by its name and typed as the member that holds it.
#define QUORVANE_GST_FOUND(name)                                                       \
    if (!(table.name = reinterpret_cast<decltype(table.name)>(opened->find(#name)))) \
        return std::unexpected(std::string("GStreamer's libraries have no " #name));
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_FOUND)
#undef QUORVANE_GST_FOUND
    return table;
}

#endif

std::expected<GstFunctions, std::string> load() {
    auto table = resolve();
    if (table) table->gst_init(nullptr, nullptr);
    return table;
}

}  // namespace

const std::expected<GstFunctions, std::string>& load_gst() {
    static const std::expected<GstFunctions, std::string> loaded = load();
    return loaded;
}

}  // namespace quorvane::webrtc
