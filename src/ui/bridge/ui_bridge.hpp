#pragma once
// The bridge as the process holds it: the main window's interface object, its sync and the shelf
// of images that QML reads through the image provider. `deliver_to` is the publisher's road to it:
// a queued call on the UI thread's event loop, which finds the bridge through a guarded pointer,
// so a bridge that is gone (or a loop that has ended) drops the snapshot without a word.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "ui/bridge/publisher.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/images/image_provider.hpp"
#include "ui/window/main_window.hpp"

namespace quorvane::ui {

class UiBridge : public QObject {
public:
    explicit UiBridge(AppSender tx);

    MainWindow& window() { return window_; }
    const std::shared_ptr<ImageShelf>& shelf() const { return shelf_; }
    //! A new image provider over this bridge's shelf, for the QML engine (which takes it).
    ImageProvider* make_image_provider() const { return new ImageProvider(shelf_); }
    //! Called with the unread flag after each applied snapshot (the window icon).
    void on_unread(std::function<void(bool)> f) { on_unread_ = std::move(f); }

    //! Writes a snapshot into the window. UI thread.
    void apply(const UiSnapshot& snapshot);
    std::uint64_t applied() const { return applied_; }

private:
    //! Runs the live stream's timer at the period the call shown asks for, or stops it.
    void follow_live_stream();

    MainWindow window_;
    std::shared_ptr<ImageShelf> shelf_ = std::make_shared<ImageShelf>();
    WindowSync sync_;
    std::function<void(bool)> on_unread_;
    std::uint64_t applied_ = 0;
    //! Reads the share feed between snapshots while a call shows one: frames come at most every
    //! 125 ms, and each is shown within a tick of its arrival while a share shows; a call without
    //! one is read twice a second.
    QTimer live_stream_timer_;
};

//! The publisher's delivery to `bridge` on the thread that created it: one queued take per
//! snapshot, but a snapshot that differs from the one still waiting in its lists alone merges into it.
SnapshotPublisher::Deliver deliver_to(QPointer<UiBridge> bridge);

}  // namespace quorvane::ui
