#include "platform/sound_requests.hpp"

#include <mutex>

namespace quorvane::platform {

namespace {

// Process-wide, like the one player thread it leads to. The starter runs once, under the lock,
// so exactly one player is started; a send happens outside it.
struct SoundChannel {
    std::mutex mutex;
    SoundPlayerStarter starter;
    bool started = false;
    std::optional<SoundSender> sender;
};

SoundChannel& channel() {
    // Never destroyed: the last sender would stop its player during the program's exit, after
    // the application and Qt's sound server connection are gone.
    static auto* c = new SoundChannel;
    return *c;
}

std::optional<SoundSender> sound_sender() {
    auto& c = channel();
    std::lock_guard lock(c.mutex);
    if (!c.started && c.starter) {
        c.started = true;
        c.sender = c.starter();
    }
    return c.sender;
}

void send(SoundRequest request) {
    // A failed send (the player is gone) drops the request; nothing is reported.
    if (auto sender = sound_sender()) (void)(*sender)(std::move(request));
}

}  // namespace

void install_sound_player(SoundPlayerStarter starter) {
    auto& c = channel();
    std::lock_guard lock(c.mutex);
    c.starter = std::move(starter);
    c.started = false;
    c.sender.reset();
}

void play_sound_clip(std::vector<std::uint8_t> bytes, std::optional<std::string> output) {
    send(SoundRequest{SoundRequest::Kind::PlayClip, std::move(bytes), std::move(output)});
}

bool MessageSoundGate::admit(std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (last_ && now - *last_ < period_) return false;
    last_ = now;
    return true;
}

void request_message_sound(std::optional<std::string> output) {
    static MessageSoundGate gate;
    // The gate's lock is let go before the send.
    if (gate.admit(std::chrono::steady_clock::now()))
        send(SoundRequest{SoundRequest::Kind::MessageSound, {}, std::move(output)});
}

void play_ringtone(std::optional<std::string> output) {
    send(SoundRequest{SoundRequest::Kind::StartRingtone, {}, std::move(output)});
}

void stop_ringtone() { send(SoundRequest{SoundRequest::Kind::StopRingtone, {}, {}}); }

}  // namespace quorvane::platform
