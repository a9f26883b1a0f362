#pragma once
// The two ways between the main window and the network loop on the UI side: the window's
// close request becomes a message, and the loop's window commands reach the window only by
// being posted to the UI event loop.
#include <chrono>
#include <functional>

#include <QObject>
#include <QPointer>
#include <QWindow>

#include "app/loop_observer.hpp"
#include "ui/bridge/publisher.hpp"

namespace quorvane::app {

//! Installed on the main window: a close asks the reducer and the window stays open until a
//! window command hides it.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(AppSender tx) : tx_(std::move(tx)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppSender tx_;
};

//! Installed on the application: Control+Q in any of the program's windows quits, as the
//! tray's "Quit" does (a tray or not).
class QuitKeys : public QObject {
public:
    explicit QuitKeys(AppSender tx) : tx_(std::move(tx)) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppSender tx_;
};

//! How long the window manager has to activate a window brought forward before it is marked
//! as asking for attention instead.
constexpr std::chrono::milliseconds activation_wait{500};

//! Shows the window, raises it and asks for the keyboard focus: the tray's "Show", a second
//! start, an activated notification.
void bring_forward(QWindow& window);

//! The loop's observer in the running program: window commands go to the window, snapshots
//! through the publisher to the UI bridge.
class WindowObserver : public LoopObserver {
public:
    WindowObserver(QWindow* window, ui::SnapshotPublisher::Deliver deliver, platform::DesktopHandle desktop = nullptr,
                   platform::AudioHostHandle audio = nullptr)
        : window_(window), publisher_(std::move(deliver)), desktop_(std::move(desktop)), audio_(std::move(audio)) {}
    void window_command(std::uint8_t command) override;
    void step_begin(const StateMsg& msg) override { publisher_.step_begin(msg); }
    void publish_snapshot(const AppState& state) override { publisher_.publish(state); }
    void step_done(const AppState& state) override { publisher_.step_done(state); }
    bool unread() const { return publisher_.unread(); }
    void ui_request(UiRequest request) override;
    platform::DesktopHandle desktop() override { return desktop_; }
    platform::AudioHostHandle audio() override { return audio_; }
    platform::InviteCameraHandle camera() override { return camera_; }
    //! The invite scanner's camera; set before the loop starts.
    void use_camera(platform::InviteCameraHandle camera) { camera_ = std::move(camera); }
    //! Installs a downloaded update; run on the UI thread ahead of the quit that follows it.
    std::function<void(const ApplyUpdateRequest&)> apply_update;

private:
    QPointer<QWindow> window_;
    ui::SnapshotPublisher publisher_;
    platform::DesktopHandle desktop_;
    platform::AudioHostHandle audio_;
    platform::InviteCameraHandle camera_;
};

}  // namespace quorvane::app
