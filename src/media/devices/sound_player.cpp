#include "media/devices/sound_player.hpp"

#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <QTimer>

#include <cstring>

#include "media/devices/audio_device_list.hpp"
#include "media/devices/pulse_stream.hpp"
#include "media/wav_clip.hpp"

namespace quorvane::media {

namespace {

std::optional<WavClip> built_in(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    return read_wav_clip(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                       static_cast<std::size_t>(bytes.size())));
}

const char* clip_name(AudioFileKind kind) {
    switch (kind) {
        case AudioFileKind::Wav: return "clip.wav";
        case AudioFileKind::Flac: return "clip.flac";
        case AudioFileKind::Ogg: return "clip.ogg";
        case AudioFileKind::Mp3: return "clip.mp3";
        case AudioFileKind::Unknown: break;
    }
    return "clip";
}

// The samples of a clip, once through or round and round.
class ClipSource : public QIODevice {
public:
    ClipSource(QByteArray pcm, bool loop, QObject* parent) : QIODevice(parent), pcm_(std::move(pcm)), loop_(loop) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return loop_ ? pcm_.size() : pcm_.size() - at_; }

protected:
    qint64 readData(char* out, qint64 size) override {
        qint64 done = 0;
        while (done < size && !pcm_.isEmpty()) {
            if (at_ == pcm_.size()) {
                if (!loop_) break;
                at_ = 0;
            }
            const qint64 n = std::min(size - done, pcm_.size() - at_);
            std::memcpy(out + done, pcm_.constData() + at_, static_cast<std::size_t>(n));
            done += n;
            at_ += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray pcm_;
    bool loop_;
    qint64 at_ = 0;
};

// How long a clip's last samples take through the server's buffer after they were written.
constexpr int clip_tail_ms = 120;
constexpr std::uint32_t clip_period_ms = 20, clip_periods_held = 4;

// One playing sound: a sink of its own on the output device named, or a stream on the sound
// server's default when none is (Qt's default is not always the server's).
class Voice : public QObject {
public:
    Voice(const std::optional<QAudioDevice>& device, std::shared_ptr<PulseShare> pulse, const WavClip& clip, bool loop,
          QObject* parent)
        : QObject(parent), pulse_(std::move(pulse)), clip_(clip), loop_(loop) {
        if (!device) return;
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(clip.rate));
        format.setChannelCount(clip.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        source_ = new ClipSource(QByteArray(reinterpret_cast<const char*>(clip.pcm.data()),
                                            static_cast<qsizetype>(clip.pcm.size())),
                                 loop, this);
        sink_ = new QAudioSink(*device, format, this);
    }
    void start() {
        if (sink_) return sink_->start(source_);
        const std::uint32_t period = clip_.rate * clip_period_ms / 1000;
        const platform::StreamConfig config{.channels = clip_.channels,
                                            .sample_rate = clip_.rate,
                                            .format = platform::SampleFormat::I16,
                                            .period_frames = period,
                                            .buffer_frames = period * clip_periods_held};
        auto stream = make_pulse_output_stream(*pulse_, {}, config, {"Quorvane sound"},
                                               [this](std::span<std::byte> out) { fill(out); }, [](const std::string&) {});
        if (stream) stream_ = std::move(*stream);
        if (!stream_ && ends_) end();
    }
    //! Deletes itself once the clip has played to its end.
    void detach() {
        ends_ = true;
        if (!sink_) return;
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState) end();
        });
    }
    void end() {
        stream_.reset();
        if (sink_) {
            sink_->disconnect(this);
            sink_->stop();
        }
        deleteLater();
    }

private:
    // On the sound server's thread, with this Voice alive: its stream is dropped before it.
    void fill(std::span<std::byte> out) {
        std::size_t done = 0;
        while (done < out.size() && !clip_.pcm.empty()) {
            if (at_ == clip_.pcm.size()) {
                if (!loop_) break;
                at_ = 0;
            }
            const std::size_t n = std::min(out.size() - done, clip_.pcm.size() - at_);
            std::memcpy(out.data() + done, clip_.pcm.data() + at_, n);
            done += n;
            at_ += n;
        }
        std::fill(out.begin() + std::ptrdiff_t(done), out.end(), std::byte{0});
        if (done < out.size() && !told_end_) {
            told_end_ = true;
            QMetaObject::invokeMethod(this, [this] {
                QTimer::singleShot(clip_tail_ms, this, [this] {
                    // Played out: the stream goes, the Voice too unless its owner ends it.
                    stream_.reset();
                    if (ends_) end();
                });
            }, Qt::QueuedConnection);
        }
    }

    ClipSource* source_ = nullptr;
    QAudioSink* sink_ = nullptr;
    std::shared_ptr<PulseShare> pulse_;
    WavClip clip_;
    bool loop_;
    bool ends_ = false;
    std::size_t at_ = 0;      // the server's thread only
    bool told_end_ = false;   // the server's thread only
    std::unique_ptr<platform::AudioStream> stream_;  // last: gone first, and its callbacks with it
};

// Lives on the player thread and takes the requests in arrival order.
class SoundPlayer : public QObject {
public:
    SoundPlayer()
        : message_(built_in(":/quorvane/sounds/message.wav")), ringtone_(built_in(":/quorvane/sounds/ringtone.wav")) {}

    void take(platform::SoundRequest request) {
        using Kind = platform::SoundRequest::Kind;
        if (request.kind == Kind::StopRingtone) return stop_ringtone();
        // The speaker is looked up for each sound, so a choice made meanwhile holds from the
        // next one; without any output the request is taken and dropped.
        const std::optional<QAudioDevice> output = named_output(request.output);
        if (!output && QMediaDevices::audioOutputs().isEmpty()) return;
        switch (request.kind) {
            case Kind::MessageSound: return play_message_sound(output);
            case Kind::StartRingtone: return start_ringtone(output);
            case Kind::StopRingtone: return;
            case Kind::PlayClip: return play_clip(output, std::move(request.clip));
        }
    }

private:
    void play_message_sound(const std::optional<QAudioDevice>& output) {
        if (!message_) return;
        auto* voice = new Voice(output, pulse_, *message_, false, this);
        voice->detach();
        voice->start();
    }
    void start_ringtone(const std::optional<QAudioDevice>& output) {
        stop_ringtone();
        if (!ringtone_) return;
        ringing_ = new Voice(output, pulse_, *ringtone_, true, this);
        ringing_->start();
    }
    void stop_ringtone() {
        if (ringing_) ringing_->end();
        ringing_ = nullptr;
    }
    void play_clip(const std::optional<QAudioDevice>& output, std::vector<std::uint8_t> bytes) {
        if (clip_) clip_->end();
        clip_ = nullptr;
        if (player_) player_->stop();
        // Recorded notes are 16-bit WAV and play directly; FLAC, Ogg and MP3 go to Qt's decoder;
        // anything else plays nothing (never handed to the decoder, which may not survive it).
        const auto kind = audio_file_kind(bytes);
        if (kind == AudioFileKind::Unknown) return;
        if (auto wav = read_wav_clip(bytes)) {
            clip_ = new Voice(output, pulse_, *wav, false, this);
            clip_->start();
            return;
        }
        if (!player_) {
            player_ = new QMediaPlayer(this);
            player_->setAudioOutput(new QAudioOutput(this));
        }
        // Qt's decoder plays on a device Qt names: its default stands for the server's.
        player_->audioOutput()->setDevice(output.value_or(QMediaDevices::defaultAudioOutput()));
        auto* clip = new QBuffer(this);
        clip->setData(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        clip->open(QIODevice::ReadOnly);
        // Qt 6.4's GStreamer backend reads a device only when it also has an address; the name
        // says what the bytes are.
        player_->setSourceDevice(clip, QUrl(QString::fromLatin1(clip_name(kind))));
        if (decoded_) decoded_->deleteLater();
        decoded_ = clip;
        player_->play();
    }

    std::optional<WavClip> message_;
    std::optional<WavClip> ringtone_;
    std::shared_ptr<PulseShare> pulse_ = make_pulse_share();
    QPointer<Voice> ringing_;
    QPointer<Voice> clip_;
    QMediaPlayer* player_ = nullptr;
    QBuffer* decoded_ = nullptr;
};

}  // namespace

std::optional<platform::SoundSender> start_sound_player() {
    if (QCoreApplication::instance() == nullptr) return std::nullopt;
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("quorvane-audio"));
    thread->start();
    if (!thread->isRunning()) {
        delete thread;
        return std::nullopt;
    }
    auto* context = new QObject;
    context->moveToThread(thread);
    // The player is made on its thread, where its sinks live.
    QPointer<QObject> guarded(context);
    auto player = std::make_shared<SoundPlayer*>(nullptr);
    QMetaObject::invokeMethod(
        context, [context, player] { *player = new SoundPlayer; (*player)->setParent(context); },
        Qt::BlockingQueuedConnection);
    // The player runs while a sender is kept: one installed in its place stops it, its thread and
    // its sinks with it. The program keeps its one until the process ends.
    const std::shared_ptr<void> running(thread, [context](QThread* t) {
        context->deleteLater();  // on its own thread, before the thread ends
        t->quit();
        t->wait();
        delete t;
    });
    return platform::SoundSender([guarded, player, running](platform::SoundRequest request) {
        if (!guarded) return false;
        return QMetaObject::invokeMethod(
            guarded.data(), [player, request = std::move(request)]() mutable { (*player)->take(std::move(request)); },
            Qt::QueuedConnection);
    });
}

}  // namespace quorvane::media
