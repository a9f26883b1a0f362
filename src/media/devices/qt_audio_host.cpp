/*
 * Offers the sound devices Qt lists and opens their streams in one of two ways. A configuration
 * with a period, or the server's default device, goes to libpulse first; if that fails, the error
 * is logged and Qt's own stream is tried, which a listed device without a period uses from the
 * start. A libpulse stream may call for data as soon as it is built, a Qt stream only once play()
 * starts it. Devices hold the libpulse share together with the host, so they can outlive it.
 */
#include "media/devices/qt_audio_host.hpp"

#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include "media/devices/output_monitor.hpp"
#include "media/devices/pulse_stream.hpp"
#include "util/log.hpp"

namespace quorvane::media {

namespace {

// The reverse of sample_format_of below; a format added to one belongs in the other too. Anything
// else becomes Unknown, which makes the whole QAudioFormat invalid.
QAudioFormat::SampleFormat qt_format(platform::SampleFormat f) {
    switch (f) {
        case platform::SampleFormat::U8: return QAudioFormat::UInt8;
        case platform::SampleFormat::I16: return QAudioFormat::Int16;
        case platform::SampleFormat::I32: return QAudioFormat::Int32;
        case platform::SampleFormat::F32: return QAudioFormat::Float;
        default: return QAudioFormat::Unknown;
    }
}

QAudioFormat qt_format_of(const platform::StreamConfig& config) {
    QAudioFormat format;
    format.setChannelCount(config.channels);
    format.setSampleRate(static_cast<int>(config.sample_rate));
    format.setSampleFormat(qt_format(config.format));
    return format;
}

// Fills in no period or buffer size; a caller that needs steps sets them before it builds the
// stream.
std::expected<platform::StreamConfig, std::string> preferred_config(const QAudioDevice& device) {
    const QAudioFormat f = device.preferredFormat();
    const auto format = sample_format_of(f.sampleFormat());
    if (!f.isValid() || !format) return std::unexpected(std::string("the device reports no usable format"));
    return platform::StreamConfig{static_cast<std::uint16_t>(std::max(f.channelCount(), 0)),
                                  static_cast<std::uint32_t>(std::max(f.sampleRate(), 0)), *format};
}

QString error_text(QAudio::Error e) {
    switch (e) {
        case QAudio::NoError: return QStringLiteral("no error");
        case QAudio::OpenError: return QStringLiteral("the device could not be opened");
        case QAudio::IOError: return QStringLiteral("reading from the device failed");
        case QAudio::UnderrunError: return QStringLiteral("the device delivered no data in time");
        case QAudio::FatalError: return QStringLiteral("the device is not usable");
    }
    return QStringLiteral("unknown error");
}

// Where the source writes: every write is one block for the data callback.
class BlockSink : public QIODevice {
public:
    explicit BlockSink(platform::InputCallback data) : data_(std::move(data)) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The bytes are Qt's and lent for this call only, so the callback must copy what it keeps.
    // Returning the full size tells QIODevice that the block was taken whole.
    qint64 writeData(const char* bytes, qint64 size) override {
        data_(std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes), static_cast<std::size_t>(size)));
        return size;
    }

private:
    platform::InputCallback data_;
};

// Where the sink reads: every read is one block the data callback fills, in whole frames.
class BlockSource : public QIODevice {
public:
    BlockSource(platform::OutputCallback data, qint64 frame_bytes) : data_(std::move(data)), frame_(frame_bytes) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }  // always as much as asked

protected:
    // With 4-byte frames a read of 4098 bytes fills and returns 4096, so no frame is split between
    // two callbacks. The device is opened buffered, so `size` can be QIODevice's own buffer size
    // and not what the sink asked for.
    qint64 readData(char* bytes, qint64 size) override {
        const qint64 whole = frame_ > 0 ? size / frame_ * frame_ : size;
        data_(std::span<std::byte>(reinterpret_cast<std::byte*>(bytes), static_cast<std::size_t>(whole)));
        return whole;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    platform::OutputCallback data_;
    qint64 frame_;
};

// A QAudioSource or QAudioSink and its device live on `thread_`; the calls below hop there and
// wait.
template <class Audio, class Io>
class QtStream : public platform::AudioStream {
public:
    template <class MakeIo>
    QtStream(const char* thread_name, const QAudioDevice& device, const QAudioFormat& format, MakeIo make_io,
             platform::StreamErrorCallback error)
        : thread_(new QThread) {
        thread_->setObjectName(QString::fromLatin1(thread_name));
        thread_->start();
        // The QThread object itself belongs to the thread that made it, so calls reach the new
        // thread through an object moved there.
        context_ = new QObject;
        context_->moveToThread(thread_);
        // The audio object and its device are made on the thread they will live on. Capturing by
        // reference is sound because the call waits until the work is done.
        on_thread([&] {
            io_ = make_io();
            audio_ = new Audio(device, format);
            // Runs on `thread_`, where `context_` lives. The callback is copied, as the handler
            // outlives the constructor's arguments; an underrun is not reported.
            QObject::connect(audio_, &Audio::stateChanged, context_, [audio = audio_, error](QAudio::State) {
                if (audio->error() != QAudio::NoError && audio->error() != QAudio::UnderrunError)
                    error(error_text(audio->error()).toStdString());
            });
        });
    }
    // Must not be reached from `thread_`, and so not from the error callback: on_thread would wait
    // for the very thread it blocks. The audio object stops and goes before the device it uses,
    // and the thread ends only after both have been deleted on it.
    ~QtStream() override {
        on_thread([this] {
            audio_->stop();
            delete audio_;
            delete io_;
        });
        thread_->quit();
        thread_->wait();
        delete context_;  // its thread has ended
        delete thread_;
    }
    // The error is read right after the start, so only a failure known by then is returned, an
    // underrun included; later ones come through the error callback. A failure that changes the
    // state during the start can arrive both ways.
    std::expected<void, std::string> play() override {
        QAudio::Error failed = QAudio::NoError;
        on_thread([&] {
            audio_->start(io_);
            failed = audio_->error();
        });
        if (failed != QAudio::NoError) return std::unexpected(error_text(failed).toStdString());
        return {};
    }

private:
    template <class F>
    void on_thread(F f) {
        QMetaObject::invokeMethod(context_, std::move(f), Qt::BlockingQueuedConnection);
    }

    QThread* thread_;
    QObject* context_ = nullptr;
    Io* io_ = nullptr;
    Audio* audio_ = nullptr;
};

// Only the call's streams ask for a period; the others (a voice note's) on the server's default
// take this one.
constexpr std::uint32_t plain_period_ms = 20, plain_periods_held = 4;

constexpr PulseStreamKind voice_note_kind{"Quorvane voice note"}, playback_kind{"Quorvane playback"};

// 48000 Hz gives 960 frames a period and 3840 held, which is 80 ms; 44100 Hz gives 882 and 3528. A
// configuration with a period passes untouched, its buffer size included.
platform::StreamConfig with_steps(platform::StreamConfig config) {
    if (config.period_frames > 0) return config;
    config.period_frames = config.sample_rate * plain_period_ms / 1000;
    config.buffer_frames = config.period_frames * plain_periods_held;
    return config;
}

// A device Qt lists: a stream with a period opens on libpulse, the others on Qt's own. The
// server's default is `server_default`: its streams all open on libpulse with no device named,
// so the server puts them where its default is.
class QtInputDevice : public platform::AudioInputDevice {
public:
    QtInputDevice(QAudioDevice device, std::shared_ptr<PulseShare> pulse, bool server_default = false)
        : device_(std::move(device)), pulse_(std::move(pulse)), server_default_(server_default) {}
    std::string id() const override { return device_.id().toStdString(); }
    std::optional<std::string> name() const override { return device_.description().toStdString(); }
    std::expected<platform::StreamConfig, std::string> default_input_config() const override {
        return preferred_config(device_);
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_input_stream(
        const platform::StreamConfig& config, platform::InputCallback data,
        platform::StreamErrorCallback error) override {
        if (config.period_frames > 0 || server_default_) {
            // The callbacks are copied, not moved, because the Qt stream below needs them if
            // libpulse fails. Qt's device id serves as the server's source name. A period selects
            // the call's kind and with it the phone role; a default device without one gets the
            // plain kind.
            auto sized = make_pulse_input_stream(*pulse_, server_default_ ? std::string() : device_.id().toStdString(),
                                                 with_steps(config),
                                                 config.period_frames > 0 ? call_microphone_kind : voice_note_kind, data,
                                                 error);
            if (sized) return sized;
            log::line("Quorvane audio: " + sized.error() + "; the microphone opens in Qt's own buffer size");
        }
        // Only channels, rate and format reach Qt, so a period asked for has no effect from here
        // on.
        const QAudioFormat format = qt_format_of(config);
        if (!device_.isFormatSupported(format)) return std::unexpected(std::string("the format is not supported"));
        return std::make_unique<QtStream<QAudioSource, BlockSink>>(
            "quorvane-audio-in", device_, format, [&] { return new BlockSink(std::move(data)); }, std::move(error));
    }

private:
    QAudioDevice device_;
    std::shared_ptr<PulseShare> pulse_;
    bool server_default_;
};

// The speaker's side of QtInputDevice, with the same order of attempts and the same fallback.
class QtOutputDevice : public platform::AudioOutputDevice {
public:
    QtOutputDevice(QAudioDevice device, std::shared_ptr<PulseShare> pulse, bool server_default = false)
        : device_(std::move(device)), pulse_(std::move(pulse)), server_default_(server_default) {}
    std::string id() const override { return device_.id().toStdString(); }
    std::optional<std::string> name() const override { return device_.description().toStdString(); }
    std::expected<platform::StreamConfig, std::string> default_output_config() const override {
        return preferred_config(device_);
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_output_stream(
        const platform::StreamConfig& config, platform::OutputCallback data,
        platform::StreamErrorCallback error) override {
        if (config.period_frames > 0 || server_default_) {
            auto sized = make_pulse_output_stream(*pulse_, server_default_ ? std::string() : device_.id().toStdString(),
                                                  with_steps(config),
                                                  config.period_frames > 0 ? call_speaker_kind : playback_kind, data,
                                                  error);
            if (sized) return sized;
            log::line("Quorvane audio: " + sized.error() + "; the speaker opens in Qt's own buffer size");
        }
        const QAudioFormat format = qt_format_of(config);
        if (!device_.isFormatSupported(format)) return std::unexpected(std::string("the format is not supported"));
        // The frame size goes along so that BlockSource can cut reads to whole frames. The lambda
        // runs within the constructor, so its references still hold.
        return std::make_unique<QtStream<QAudioSink, BlockSource>>(
            "quorvane-audio-out", device_, format,
            [&] { return new BlockSource(std::move(data), format.bytesPerFrame()); }, std::move(error));
    }

private:
    QAudioDevice device_;
    std::shared_ptr<PulseShare> pulse_;
    bool server_default_;
};

}  // namespace

std::optional<platform::SampleFormat> sample_format_of(QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8: return platform::SampleFormat::U8;
        case QAudioFormat::Int16: return platform::SampleFormat::I16;
        case QAudioFormat::Int32: return platform::SampleFormat::I32;
        case QAudioFormat::Float: return platform::SampleFormat::F32;
        default: return std::nullopt;
    }
}

// Making the share does not connect to the server; the first libpulse stream does. Without
// BringUpNow, bringing up Qt's device layer is left to the caller.
QtAudioHost::QtAudioHost(DeviceLayer layer) : pulse_(make_pulse_share()) {
    if (layer == DeviceLayer::BringUpNow) bring_up_audio_devices();
}

// Reads Qt's list anew at each call, and an empty list is a result, not an error. The default
// device appears here as a plain one, opened by its own id; it does not follow the server's
// default.
std::expected<std::vector<platform::AudioInputHandle>, std::string> QtAudioHost::input_devices() const {
    std::vector<platform::AudioInputHandle> out;
    for (const auto& d : QMediaDevices::audioInputs()) out.push_back(std::make_shared<QtInputDevice>(d, pulse_));
    return out;
}

// Qt's default supplies the id, name and preferred format, while the libpulse stream opens on the
// server's default, which can be another device. Null when Qt has no default.
platform::AudioInputHandle QtAudioHost::default_input_device() const {
    const auto d = QMediaDevices::defaultAudioInput();
    if (d.isNull()) return nullptr;
    return std::make_shared<QtInputDevice>(d, pulse_, true);
}

// Does not contact the server, so a monitor that cannot be opened shows only when its stream is
// built.
platform::AudioInputHandle QtAudioHost::system_audio_input() const { return default_output_monitor(pulse_); }

std::expected<std::vector<platform::AudioOutputHandle>, std::string> QtAudioHost::output_devices() const {
    std::vector<platform::AudioOutputHandle> out;
    for (const auto& d : QMediaDevices::audioOutputs()) out.push_back(std::make_shared<QtOutputDevice>(d, pulse_));
    return out;
}

// The device Qt names here carries the sound itself only when libpulse fails and the stream falls
// back to Qt.
platform::AudioOutputHandle QtAudioHost::default_output_device() const {
    const auto d = QMediaDevices::defaultAudioOutput();
    if (d.isNull()) return nullptr;
    return std::make_shared<QtOutputDevice>(d, pulse_, true);
}

}  // namespace quorvane::media
