/*
 * Gives sample formats their names for messages and resolves a saved device setting to an index in
 * a device list.
 */
#include "platform/audio_input.hpp"

#include <array>

namespace quorvane::platform {

std::string_view sample_format_name(SampleFormat format) {
    static constexpr std::array<std::string_view, 10> names{"I8",  "I16", "I32", "I64", "U8",
                                                            "U16", "U32", "U64", "F32", "F64"};
    return names[static_cast<std::size_t>(format)];
}

std::optional<std::size_t> find_chosen_device(std::span<const AudioDeviceInfo> devices, std::string_view chosen) {
    // The whole list is searched by id before any name is tried: with (id a, name b) then (id b,
    // name c), choosing b gives index 1.
    for (const auto& key : {&AudioDeviceInfo::id, &AudioDeviceInfo::name}) {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i].*key == chosen) return i;
    }
    return std::nullopt;
}

}  // namespace quorvane::platform
