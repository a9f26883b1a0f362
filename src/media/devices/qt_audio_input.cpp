/*
 * Lists microphones and records from them through Qt. A QtAudioHost holds a snapshot of the inputs
 * under a mutex, taken at construction and again on Qt's change signal, and wraps its entries as
 * QtInputDevice handles. A device checks the wanted format and builds a QtInputStream, whose
 * QAudioSource writes into a BlockSink that passes each block to the data callback. A built stream
 * is silent until play() and ends when it is dropped; each of these steps blocks the caller until
 * the stream's own thread has done it.
 */
#include "media/devices/qt_audio_input.hpp"

#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace quorvane::media {

namespace {

// Formats outside these four become Unknown, and build_input_stream leaves it to the device's
// support check to refuse them.
QAudioFormat::SampleFormat qt_format(platform::SampleFormat f) {
    switch (f) {
        case platform::SampleFormat::U8: return QAudioFormat::UInt8;
        case platform::SampleFormat::I16: return QAudioFormat::Int16;
        case platform::SampleFormat::I32: return QAudioFormat::Int32;
        case platform::SampleFormat::F32: return QAudioFormat::Float;
        default: return QAudioFormat::Unknown;
    }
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
    // Opened at once because a QIODevice accepts writes only while it is open.
    explicit BlockSink(platform::InputCallback data) : data_(std::move(data)) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // The span points at the writer's bytes and holds only during the call, so a callback that
    // keeps samples must copy them. Returning the full size tells the source that nothing is left
    // over to offer again.
    qint64 writeData(const char* bytes, qint64 size) override {
        data_(std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes), static_cast<std::size_t>(size)));
        return size;
    }

private:
    platform::InputCallback data_;
};

// The source and its sink live on `thread_`; the calls below hop there and wait.
class QtInputStream : public platform::AudioStream {
public:
    QtInputStream(const QAudioDevice& device, const QAudioFormat& format, platform::InputCallback data,
                  platform::StreamErrorCallback error)
        : thread_(new QThread) {
        thread_->setObjectName(QStringLiteral("quorvane-voice-note"));
        thread_->start();
        context_ = new QObject;
        context_->moveToThread(thread_);
        // A QObject belongs to the thread that creates it, so both are made over there. Capturing
        // the arguments by reference works because the call returns only after the lambda has run.
        on_thread([&] {
            sink_ = new BlockSink(std::move(data));
            source_ = new QAudioSource(device, format);
            // With context_ as the receiver the handler runs on thread_. An underrun is only a gap
            // in the recording, so it is not passed on as a stream error.
            QObject::connect(source_, &QAudioSource::stateChanged, context_, [source = source_, error](QAudio::State) {
                if (source->error() != QAudio::NoError && source->error() != QAudio::UnderrunError)
                    error(error_text(source->error()).toStdString());
            });
        });
    }
    ~QtInputStream() override {
        // The source stops and goes before the sink it writes to. This must happen while the event
        // loop still runs: after quit() a blocking call would wait forever.
        on_thread([this] {
            source_->stop();
            delete source_;
            delete sink_;
            delete context_;
        });
        thread_->quit();
        // Destroying a QThread that is still running aborts the program, hence the wait before the
        // delete.
        thread_->wait();
        delete thread_;
    }
    std::expected<void, std::string> play() override {
        QAudio::Error failed = QAudio::NoError;
        // The error is read in the same hop as the start, so a device that fails to open is told
        // in the result; what fails later reaches the error callback.
        on_thread([&] {
            source_->start(sink_);
            failed = source_->error();
        });
        if (failed != QAudio::NoError) return std::unexpected(error_text(failed).toStdString());
        return {};
    }

private:
    // Blocks until the loop of thread_ has run `f`. Called from thread_ itself it would deadlock,
    // so the error callback, which runs there, must neither call play() nor drop the stream.
    template <class F>
    void on_thread(F f) {
        QMetaObject::invokeMethod(context_, std::move(f), Qt::BlockingQueuedConnection);
    }

    QThread* thread_;
    QObject* context_ = nullptr;
    BlockSink* sink_ = nullptr;
    QAudioSource* source_ = nullptr;
};

class QtInputDevice : public platform::AudioInputDevice {
public:
    explicit QtInputDevice(QAudioDevice device) : device_(std::move(device)) {}
    std::optional<std::string> name() const override { return device_.description().toStdString(); }
    std::expected<platform::StreamConfig, std::string> default_input_config() const override {
        const QAudioFormat f = device_.preferredFormat();
        const auto format = sample_format_of(f.sampleFormat());
        // A format Qt calls valid can still have no counterpart here, so both are checked. A
        // stereo Int16 device at 48000 Hz gives {2, 48000, I16}.
        if (!f.isValid() || !format) return std::unexpected(std::string("the device reports no usable format"));
        return platform::StreamConfig{static_cast<std::uint16_t>(std::max(f.channelCount(), 0)),
                                      static_cast<std::uint32_t>(std::max(f.sampleRate(), 0)), *format};
    }
    std::expected<std::unique_ptr<platform::AudioStream>, std::string> build_input_stream(
        const platform::StreamConfig& config, platform::InputCallback data,
        platform::StreamErrorCallback error) override {
        // Only the channel count, rate and sample format are taken from `config`. The device is
        // not opened here but in play().
        QAudioFormat format;
        format.setChannelCount(config.channels);
        format.setSampleRate(static_cast<int>(config.sample_rate));
        format.setSampleFormat(qt_format(config.format));
        if (!device_.isFormatSupported(format)) return std::unexpected(std::string("the format is not supported"));
        return std::make_unique<QtInputStream>(device_, format, std::move(data), std::move(error));
    }

private:
    QAudioDevice device_;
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

QtAudioHost::QtAudioHost() : devices_(new QMediaDevices(this)) {
    refresh();
    connect(devices_, &QMediaDevices::audioInputsChanged, this, [this] { refresh(); });
}

// Qt is asked before the lock is taken, so readers wait only for the two moves. Both change under
// one lock, so no reader sees a new list with an old default.
void QtAudioHost::refresh() {
    auto inputs = QMediaDevices::audioInputs();
    auto fallback = QMediaDevices::defaultAudioInput();
    std::lock_guard lock(mutex_);
    inputs_ = std::move(inputs);
    default_input_ = std::move(fallback);
}

// Each call makes new handles over copies of the entries, so a handle stays usable after a
// refresh. No inputs give an empty list, not an error.
std::expected<std::vector<platform::AudioInputHandle>, std::string> QtAudioHost::input_devices() const {
    std::lock_guard lock(mutex_);
    std::vector<platform::AudioInputHandle> out;
    for (const auto& d : inputs_) out.push_back(std::make_shared<QtInputDevice>(d));
    return out;
}

platform::AudioInputHandle QtAudioHost::default_input_device() const {
    std::lock_guard lock(mutex_);
    // Without any default input the handle is null, and callers must test it.
    if (default_input_.isNull()) return nullptr;
    return std::make_shared<QtInputDevice>(default_input_);
}

}  // namespace quorvane::media
