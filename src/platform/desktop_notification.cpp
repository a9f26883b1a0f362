#include "platform/desktop_notification.hpp"

#include <memory>
#include <mutex>

namespace quorvane::platform {

namespace {

// The sinks are process-wide, like the desktop they talk to; a copy is called outside the lock,
// so a sink may replace itself.
struct Sinks {
    std::mutex mutex;
    NotificationSink notify;
    SoundSink sound;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

}  // namespace

void set_notification_sink(NotificationSink sink) {
    std::lock_guard lock(sinks().mutex);
    sinks().notify = std::move(sink);
}

void set_message_sound_sink(SoundSink sink) {
    std::lock_guard lock(sinks().mutex);
    sinks().sound = std::move(sink);
}

void show_desktop_notification(std::string summary, std::string body, NotificationTarget opens) {
    NotificationSink sink;
    {
        std::lock_guard lock(sinks().mutex);
        sink = sinks().notify;
    }
    if (sink) sink(DesktopNotification{"Quorvane", std::move(summary), std::move(body), std::move(opens)});
}

void play_notification_sound(std::optional<std::string> output) {
    SoundSink sink;
    {
        std::lock_guard lock(sinks().mutex);
        sink = sinks().sound;
    }
    if (sink) sink(std::move(output));
}

}  // namespace quorvane::platform
