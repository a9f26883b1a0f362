#include "media/devices/sound_player.hpp"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QPointer>
#include <QThread>

namespace quorvane::media {

namespace {

// Lives on the player thread. A new clip cuts the one that plays off.
class ClipPlayer : public QObject {
public:
    void play(std::vector<std::uint8_t> bytes) {
        if (!player_) {
            player_ = new QMediaPlayer(this);
            player_->setAudioOutput(new QAudioOutput(this));
        }
        player_->stop();
        auto* clip = new QBuffer(this);
        clip->setData(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        clip->open(QIODevice::ReadOnly);
        // Undecodable bytes only end in the player's error state: nothing plays.
        player_->setSourceDevice(clip);
        if (clip_) clip_->deleteLater();
        clip_ = clip;
        player_->play();
    }

private:
    QMediaPlayer* player_ = nullptr;
    QBuffer* clip_ = nullptr;
};

}  // namespace

std::optional<platform::SoundSender> start_sound_player() {
    if (QCoreApplication::instance() == nullptr) return std::nullopt;
    // Never deleted: the player runs until the process ends, like the requests that reach it.
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("quorvane-audio"));
    thread->start();
    if (!thread->isRunning()) return std::nullopt;
    auto* player = new ClipPlayer;
    player->moveToThread(thread);
    QPointer<ClipPlayer> guarded(player);
    return platform::SoundSender([guarded](platform::SoundRequest request) {
        if (!guarded) return false;
        // The built-in message sound and ringtone are not part of this player.
        if (request.kind != platform::SoundRequest::Kind::PlayClip) return true;
        return QMetaObject::invokeMethod(
            guarded.data(), [guarded, clip = std::move(request.clip)]() mutable {
                if (guarded) guarded->play(std::move(clip));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quorvane::media
