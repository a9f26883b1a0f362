#pragma once
// The audio device layer on Qt Multimedia for the microphone code: input devices by their
// descriptions (the names the settings store), their preferred formats, and input streams. Each
// stream runs its QAudioSource on a thread of its own with an event loop, so the caller's thread
// (the capture thread) only builds, starts and drops it.
#include <QAudioDevice>
#include <QList>
#include <QObject>

#include <mutex>

#include "platform/audio_input.hpp"

class QMediaDevices;

namespace quorvane::media {

//! The device layer's formats in ours; none for a format Qt cannot name.
std::optional<platform::SampleFormat> sample_format_of(QAudioFormat::SampleFormat format);

class QtAudioHost : public QObject, public platform::AudioHost {
public:
    //! Lists the inputs now and again whenever the system's set changes. Create it on the UI
    //! thread; the lists are read from any thread.
    QtAudioHost();
    std::expected<std::vector<platform::AudioInputHandle>, std::string> input_devices() const override;
    platform::AudioInputHandle default_input_device() const override;

private:
    void refresh();

    QMediaDevices* devices_;
    mutable std::mutex mutex_;
    QList<QAudioDevice> inputs_;
    QAudioDevice default_input_;
};

}  // namespace quorvane::media
