#pragma once
// Why a microphone or a speaker cannot serve a call, a voice room or a recording, as the media
// layer finds it: kinds and the sound server's own words, never a sentence. The state says it.
#include <cstdint>
#include <string>

namespace quorvane::api {

//! What the sound server does not offer of the two devices a call or a voice room needs.
enum class MissingDevices : std::uint8_t { Microphone, Speaker, Both };

//! A microphone or speaker stream that did not open.
struct DeviceFailure {
    enum class Device : std::uint8_t { Microphone, Speaker };
    enum class Kind : std::uint8_t {
        NotFound,     // the sound server offers no such device
        NoConfig,     // its configuration could not be read
        Format,       // `detail` the name of the sample format it offers, which the chain does not take
        Late,         // the stream did not say in time whether it runs
        CannotOpen,   // `detail` the sound server's words
        CannotStart,  // `detail` the sound server's or the system's words
    };
    Device device = Device::Microphone;
    Kind kind = Kind::NotFound;
    std::string detail{};
    bool operator==(const DeviceFailure&) const = default;
};

}  // namespace quorvane::api
