/*
 * Passes notifications, withdrawals and sound requests to two replaceable process-wide sinks. Each
 * request copies its sink under the shared mutex, releases it, then calls the copy on the caller's
 * own thread. With an empty sink the request is dropped, not kept for a later one.
 */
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

namespace {

void to_sink(DesktopNotification n) {
    NotificationSink sink;
    {
        std::lock_guard lock(sinks().mutex);
        sink = sinks().notify;
    }
    // Because this is a copy, a sink replaced meanwhile can still receive this call after its
    // setter has returned.
    if (sink) sink(std::move(n));
}

}  // namespace

void show_desktop_notification(std::string summary, std::string body, NotificationTarget opens, std::string tag) {
    to_sink(DesktopNotification{"Quorvane", std::move(summary), std::move(body), std::move(opens), std::move(tag)});
}

void withdraw_desktop_notifications(std::string tag) {
    DesktopNotification n;
    n.tag = std::move(tag);
    // Summary and body stay empty here, so a sink has to look at this flag before showing
    // anything.
    n.withdraw = true;
    to_sink(std::move(n));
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
