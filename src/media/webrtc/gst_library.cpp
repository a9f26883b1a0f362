#include "media/webrtc/gst_library.hpp"

#include <dlfcn.h>

#include <array>
#include <optional>

namespace quorvane::webrtc {
namespace {

// Each function is looked up in these in turn (each with the libraries it depends on).
constexpr std::array libraries = {"libgstreamer-1.0.so.0", "libgstapp-1.0.so.0", "libgstsdp-1.0.so.0",
                                  "libgstwebrtc-1.0.so.0"};

std::string dl_error() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

std::expected<GstLibrary, std::string> load() {
    std::array<void*, libraries.size()> handles{};
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        // Never closed: GStreamer's threads and types outlive any one connection.
        handles[i] = dlopen(libraries[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) return std::unexpected("GStreamer could not be loaded: " + dl_error());
    }
    const auto find = [&](const char* name) -> void* {
        for (void* handle : handles)
            if (void* symbol = dlsym(handle, name)) return symbol;
        return nullptr;
    };
    GstLibrary library;
    std::optional<std::string> missing;
#define QUORVANE_GST_LOOK_UP(name)                                                              \
    if (void* symbol = find(#name)) {                                                           \
        library.name = reinterpret_cast<decltype(library.name)>(symbol);                        \
    } else if (!missing) {                                                                      \
        missing = #name;                                                                        \
    }
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_LOOK_UP)
#undef QUORVANE_GST_LOOK_UP
    if (missing) return std::unexpected("GStreamer's libraries have no " + *missing);
    library.gst_init(nullptr, nullptr);
    return library;
}

}  // namespace

const std::expected<GstLibrary, std::string>& load_gst_library() {
    static const std::expected<GstLibrary, std::string> loaded = load();
    return loaded;
}

}  // namespace quorvane::webrtc
