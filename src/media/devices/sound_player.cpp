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

#include "media/devices/audio_device_list.hpp"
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

// One playing sound: a sink of its own on the output device.
class Voice : public QObject {
public:
    Voice(const QAudioDevice& device, const WavClip& clip, bool loop, QObject* parent) : QObject(parent) {
        QAudioFormat format;
        format.setSampleRate(static_cast<int>(clip.rate));
        format.setChannelCount(clip.channels);
        format.setSampleFormat(QAudioFormat::Int16);
        source_ = new ClipSource(QByteArray(reinterpret_cast<const char*>(clip.pcm.data()),
                                            static_cast<qsizetype>(clip.pcm.size())),
                                 loop, this);
        sink_ = new QAudioSink(device, format, this);
    }
    void start() { sink_->start(source_); }
    //! Deletes itself once the clip has played to its end.
    void detach() {
        connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::IdleState || s == QAudio::StoppedState) end();
        });
    }
    void end() {
        sink_->disconnect(this);
        sink_->stop();
        deleteLater();
    }

private:
    ClipSource* source_ = nullptr;
    QAudioSink* sink_ = nullptr;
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
        const QAudioDevice output = chosen_output(request.output);
        if (output.isNull()) return;
        switch (request.kind) {
            case Kind::MessageSound: return play_message_sound(output);
            case Kind::StartRingtone: return start_ringtone(output);
            case Kind::StopRingtone: return;
            case Kind::PlayClip: return play_clip(output, std::move(request.clip));
        }
    }

private:
    void play_message_sound(const QAudioDevice& output) {
        if (!message_) return;
        auto* voice = new Voice(output, *message_, false, this);
        voice->detach();
        voice->start();
    }
    void start_ringtone(const QAudioDevice& output) {
        stop_ringtone();
        if (!ringtone_) return;
        ringing_ = new Voice(output, *ringtone_, true, this);
        ringing_->start();
    }
    void stop_ringtone() {
        if (ringing_) ringing_->end();
        ringing_ = nullptr;
    }
    void play_clip(const QAudioDevice& output, std::vector<std::uint8_t> bytes) {
        if (clip_) clip_->end();
        clip_ = nullptr;
        if (player_) player_->stop();
        // Recorded notes are 16-bit WAV and play directly; FLAC, Ogg and MP3 go to Qt's decoder;
        // anything else plays nothing (never handed to the decoder, which may not survive it).
        const auto kind = audio_file_kind(bytes);
        if (kind == AudioFileKind::Unknown) return;
        if (auto wav = read_wav_clip(bytes)) {
            clip_ = new Voice(output, *wav, false, this);
            clip_->start();
            return;
        }
        if (!player_) {
            player_ = new QMediaPlayer(this);
            player_->setAudioOutput(new QAudioOutput(this));
        }
        player_->audioOutput()->setDevice(output);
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
