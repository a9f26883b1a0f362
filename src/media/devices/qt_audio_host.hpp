#pragma once
// The audio device layer on Qt Multimedia: input and output devices by their ids (what the
// settings store) and descriptions (what the pickers show), their preferred formats, and
// streams. Each stream runs its QAudioSource or QAudioSink on a thread of its own with an event
// loop, so the caller's thread (a capture or speaker thread) only builds, starts and drops it.
#include <QAudioDevice>

#include <memory>

#include "media/devices/audio_device_list.hpp"
#include "platform/audio_output.hpp"

namespace quorvane::media {

class PulseShare;

//! The device layer's formats in ours; none for a format Qt cannot name.
std::optional<platform::SampleFormat> sample_format_of(QAudioFormat::SampleFormat format);

//! Asks the layer afresh at every call: Qt 6.4 on PulseAudio keeps its own lists current but
//! does not always signal a change, so a copy kept from the signals goes stale.
class QtAudioHost : public platform::AudioHost, public platform::AudioOutputHost {
public:
    //! Create it on the UI thread: the first call brings up Qt's device layer on the caller's
    //! thread. The lists are read from any thread.
    explicit QtAudioHost(DeviceLayer layer = DeviceLayer::BringUpNow);
    std::expected<std::vector<platform::AudioInputHandle>, std::string> input_devices() const override;
    //! The server's default input: its streams open where the server's default is then.
    platform::AudioInputHandle default_input_device() const override;
    //! The sound server's monitor of the default output, on libpulse: Qt lists no monitors.
    platform::AudioInputHandle system_audio_input() const override;
    std::expected<std::vector<platform::AudioOutputHandle>, std::string> output_devices() const override;
    //! The server's default output: its streams open where the server's default is then.
    platform::AudioOutputHandle default_output_device() const override;

private:
    // One connection to the sound server for the streams of every device handed out here.
    std::shared_ptr<PulseShare> pulse_;
};

}  // namespace quorvane::media
