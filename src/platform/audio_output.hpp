#pragma once
// The output side of the audio device layer, beside the input side of platform/audio_input.hpp:
// the host's output devices, a device's default output configuration, and output streams that
// ask a callback to fill each block. The window side installs the layer that runs (Qt Multimedia).
#include "platform/audio_input.hpp"

namespace quorvane::platform {

//! Fills one block of interleaved samples in the stream's format, on the layer's own thread.
using OutputCallback = std::function<void(std::span<std::byte> block)>;

class AudioOutputDevice {
public:
    virtual ~AudioOutputDevice() = default;
    //! What names this device alone; a layer without ids gives the name.
    virtual std::string id() const { return name().value_or(std::string()); }
    //! None when the name cannot be read.
    virtual std::optional<std::string> name() const = 0;
    virtual std::expected<StreamConfig, std::string> default_output_config() const = 0;
    //! A stream in the config's period and buffer, or the layer's default where it names none;
    //! not started yet.
    virtual std::expected<std::unique_ptr<AudioStream>, std::string> build_output_stream(const StreamConfig& config,
                                                                                        OutputCallback data,
                                                                                        StreamErrorCallback error) = 0;
};

using AudioOutputHandle = std::shared_ptr<AudioOutputDevice>;

class AudioOutputHost {
public:
    virtual ~AudioOutputHost() = default;
    //! The devices that play, in the layer's order; an error when it cannot enumerate.
    virtual std::expected<std::vector<AudioOutputHandle>, std::string> output_devices() const = 0;
    //! The system's default output; none when there is no output at all.
    virtual AudioOutputHandle default_output_device() const = 0;
};

}  // namespace quorvane::platform
