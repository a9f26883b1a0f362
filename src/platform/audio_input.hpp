#pragma once
// The audio device layer as the microphone code needs it: the host's input devices, a device's
// default input configuration, and input streams that hand each block of samples to a callback.
// The core never includes the layer's library; the window side installs the one that runs
// (Qt Multimedia), and the core opens devices through this interface on its own threads.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

//! How a device's samples are stored; the names appear in messages.
enum class SampleFormat : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

//! "I16", "F32", …
std::string_view sample_format_name(SampleFormat format);

//! A device as the pickers list it: the id names it alone and is what the settings keep; the
//! name is what it shows, and two devices may share one.
struct AudioDeviceInfo {
    std::string id;
    std::string name;
    bool operator==(const AudioDeviceInfo&) const = default;
};

//! Where the device a setting names is in `devices`: the one with that id, else (a setting
//! saved before devices had ids, or a layer without them) the first one of that name; none when
//! no device matches.
std::optional<std::size_t> find_chosen_device(std::span<const AudioDeviceInfo> devices, std::string_view chosen);

//! A device's configuration for one direction: its default, and the steps a stream asks for.
struct StreamConfig {
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 0;
    SampleFormat format = SampleFormat::I16;
    //! Frames handed over at a time, and the most the sound server holds for the stream; 0
    //! leaves both to the layer.
    std::uint32_t period_frames = 0;
    std::uint32_t buffer_frames = 0;
};

//! One block of interleaved samples in the stream's format, on the layer's own thread.
using InputCallback = std::function<void(std::span<const std::byte> block)>;
//! A failure while the stream runs, as a text.
using StreamErrorCallback = std::function<void(std::string error)>;

//! A built stream; dropping it stops it and frees the device.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual std::expected<void, std::string> play() = 0;
};

class AudioInputDevice {
public:
    virtual ~AudioInputDevice() = default;
    //! What names this device alone; a layer without ids gives the name.
    virtual std::string id() const { return name().value_or(std::string()); }
    //! None when the name cannot be read.
    virtual std::optional<std::string> name() const = 0;
    virtual std::expected<StreamConfig, std::string> default_input_config() const = 0;
    //! A stream in the config's period and buffer, or the layer's default where it names none;
    //! not started yet.
    virtual std::expected<std::unique_ptr<AudioStream>, std::string> build_input_stream(const StreamConfig& config,
                                                                                       InputCallback data,
                                                                                       StreamErrorCallback error) = 0;
};

using AudioInputHandle = std::shared_ptr<AudioInputDevice>;

//! The listed device (input or output) a setting names, by `find_chosen_device`; none when no
//! device matches. A device whose name cannot be read is found by its id alone.
template <class Handle>
Handle find_chosen_handle(std::span<const Handle> devices, std::string_view chosen) {
    std::vector<AudioDeviceInfo> listed;
    listed.reserve(devices.size());
    for (const auto& d : devices)
        listed.push_back(d ? AudioDeviceInfo{d->id(), d->name().value_or(std::string())} : AudioDeviceInfo{});
    const auto at = find_chosen_device(listed, chosen);
    return at ? devices[*at] : Handle{};
}

class AudioHost {
public:
    virtual ~AudioHost() = default;
    //! The devices that take input, in the layer's order; an error when it cannot enumerate.
    virtual std::expected<std::vector<AudioInputHandle>, std::string> input_devices() const = 0;
    //! The system's default input; none when there is no input at all.
    virtual AudioInputHandle default_input_device() const = 0;
    //! The input that carries what the computer plays (the sound server's monitor of the
    //! default output); none when the layer has no such input.
    virtual AudioInputHandle system_audio_input() const { return nullptr; }
};

using AudioHostHandle = std::shared_ptr<AudioHost>;

}  // namespace quorvane::platform
