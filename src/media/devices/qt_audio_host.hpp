#pragma once
// The audio device layer on Qt Multimedia: input and output devices by their descriptions (the
// names the settings store), their preferred formats, and streams. Each stream runs its
// QAudioSource or QAudioSink on a thread of its own with an event loop, so the caller's thread
// (a capture or speaker thread) only builds, starts and drops it.
#include <QAudioDevice>
#include <QList>
#include <QObject>

#include <mutex>

#include "platform/audio_output.hpp"

class QMediaDevices;

namespace quorvane::media {

//! The device layer's formats in ours; none for a format Qt cannot name.
std::optional<platform::SampleFormat> sample_format_of(QAudioFormat::SampleFormat format);

class QtAudioHost : public QObject, public platform::AudioHost, public platform::AudioOutputHost {
public:
    //! Lists the devices now and again whenever the system's set changes. Create it on the UI
    //! thread; the lists are read from any thread.
    QtAudioHost();
    std::expected<std::vector<platform::AudioInputHandle>, std::string> input_devices() const override;
    platform::AudioInputHandle default_input_device() const override;
    std::expected<std::vector<platform::AudioOutputHandle>, std::string> output_devices() const override;
    platform::AudioOutputHandle default_output_device() const override;
    //! The sound server's monitor source of the default output ("<sink>.monitor").
    platform::AudioInputHandle default_output_monitor() const override;

private:
    void refresh();

    QMediaDevices* devices_;
    mutable std::mutex mutex_;
    QList<QAudioDevice> inputs_;
    QList<QAudioDevice> outputs_;
    QAudioDevice default_input_;
    QAudioDevice default_output_;
};

}  // namespace quorvane::media
