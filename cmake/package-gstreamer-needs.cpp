// Refers to every GStreamer function the calls resolve at run time by its own name, so that
// dpkg-shlibdeps, reading this program, gives the package the version bounds of GStreamer's
// libraries that the calls need. Built only for the package; never run.
#include <iterator>

#include "media/webrtc/gst_functions.hpp"

// A table of external linkage: the optimiser keeps every reference, and the linker every library.
extern const void* const gst_used[];
const void* const gst_used[] = {
#define QUORVANE_GST_USED(name) reinterpret_cast<const void*>(&::name),
    QUORVANE_GST_FUNCTIONS(QUORVANE_GST_USED)
#undef QUORVANE_GST_USED
};

int main(int argc, char**) {
    return gst_used[static_cast<unsigned>(argc) % std::size(gst_used)] == nullptr ? 1 : 0;
}
