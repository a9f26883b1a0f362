/*
 * Opens a group of C libraries with dlopen and finds functions by name across them, the first
 * library that has the name winning.
 */
#include "platform/loaded_library.hpp"

#include <dlfcn.h>

namespace quorvane::platform {

void* OpenedLibraries::find(const char* name) const {
    for (void* handle : handles)
        if (void* address = dlsym(handle, name)) return address;
    return nullptr;
}

std::expected<OpenedLibraries, std::string> open_libraries(std::span<const char* const> files, std::string_view what) {
    OpenedLibraries opened;
    for (const char* file : files) {
        // RTLD_NOW makes unresolved functions fail here, not at a later call; RTLD_LOCAL keeps
        // these symbols from binding libraries opened afterwards.
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror clears its message when read, so it is called once and kept; the file name
            // stands in when there is none.
            const char* text = dlerror();
            return std::unexpected(std::string(what) + " could not be loaded: " + (text != nullptr ? text : file));
        }
        opened.handles.push_back(handle);
    }
    return opened;
}

}  // namespace quorvane::platform
