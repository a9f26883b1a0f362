#pragma once
// Desktop notifications and the message sound, as the reducer asks for them. The reducer runs on
// the network thread and must never wait, so each request is handed to a sink installed at
// start-up, which only queues it; with no sink installed nothing is shown and nothing fails.
#include <functional>
#include <optional>
#include <string>

namespace quorvane::platform {

//! What activating a notification opens.
struct NotificationTarget {
    //! The conversation it tells of; none for the others.
    std::optional<std::string> conversation_id{};
    //! The server that conversation is a channel of; none outside servers.
    std::optional<std::string> server_id{};
    //! A friend request's: the Requests page.
    bool friend_requests = false;

    bool operator==(const NotificationTarget&) const = default;
};

struct DesktopNotification {
    std::string app_name = "Quorvane";
    std::string summary;  // one line
    std::string body;
    NotificationTarget opens{};
    //! What it stands for while it lasts ("call"), so that it can be withdrawn; "" for the
    //! notifications the desktop keeps until the user closes them.
    std::string tag{};
    //! Not one to show: the ones shown with `tag` are taken back.
    bool withdraw = false;
};

using NotificationSink = std::function<void(DesktopNotification)>;
//! Takes the speaker the sound plays on (the `output_device` setting; none: the default).
using SoundSink = std::function<void(std::optional<std::string> output)>;

//! Replaces the sink (an empty one removes it); safe from any thread.
void set_notification_sink(NotificationSink sink);
void set_message_sound_sink(SoundSink sink);

//! Hands the notification to the sink; returns at once.
void show_desktop_notification(std::string summary, std::string body, NotificationTarget opens = {},
                               std::string tag = {});
//! Asks the sink to take back the notifications shown with `tag`; returns at once.
void withdraw_desktop_notifications(std::string tag);
//! Asks the sound player for the message sound on `output`; returns at once.
void play_notification_sound(std::optional<std::string> output);

}  // namespace quorvane::platform
