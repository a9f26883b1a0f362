// The device library's file, built into the program: nothing reads it before the first device
// use, so none of it is resident until then.
#include "app/loaded_devices.hpp"

// The library's hash: a rebuilt library makes this a changed source for the compiler cache,
// which does not look into the file that .incbin takes.
#include "app/device_library_hash.hpp"

namespace {
[[maybe_unused]] constexpr const char* embedded_hash = QUORVANE_DEVICE_LIBRARY_HASH;
}  // namespace

__asm__(".section .rodata\n"
        ".balign 64\n"
        ".globl quorvane_device_library_begin\n"
        ".hidden quorvane_device_library_begin\n"
        "quorvane_device_library_begin:\n"
        ".incbin \"" QUORVANE_DEVICE_LIBRARY_FILE "\"\n"
        ".globl quorvane_device_library_end\n"
        ".hidden quorvane_device_library_end\n"
        "quorvane_device_library_end:\n"
        ".previous\n");

extern "C" const std::byte quorvane_device_library_begin[];
extern "C" const std::byte quorvane_device_library_end[];

namespace quorvane::app {

std::span<const std::byte> embedded_device_layer() {
    return {quorvane_device_library_begin, quorvane_device_library_end};
}

}  // namespace quorvane::app
