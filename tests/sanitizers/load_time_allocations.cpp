// Linked into a test program under AddressSanitizer: what the shared libraries allocate while the
// program loads, before any code of ours runs, is left out of the leak check (GLib's first quark
// table, which GLib drops on purpose once GStreamer's types outgrow it). The check so tells it
// apart without full allocation stacks, whose unwinding starves real-time audio. Allocations
// made after the libraries' constructors, by them or by us, are checked as before.
#include <sanitizer/lsan_interface.h>

namespace {

void before_the_libraries() { __lsan_disable(); }

// The executable's own constructors run after every library's; this one first among them.
__attribute__((constructor(101))) void after_the_libraries() { __lsan_enable(); }

}  // namespace

// An executable's preinit functions run before any shared library is initialised.
__attribute__((section(".preinit_array"), used)) void (*const quorvane_before_the_libraries)() = before_the_libraries;
