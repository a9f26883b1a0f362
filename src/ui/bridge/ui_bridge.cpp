#include "ui/bridge/ui_bridge.hpp"

#include <QCoreApplication>
#include <QThread>

#include "ui/bridge/snapshot_mailbox.hpp"

namespace quorvane::ui {

UiBridge::UiBridge(AppSender tx) : window_(std::move(tx)), sync_(window_, shelf_) {
    QObject::connect(&live_stream_timer_, &QTimer::timeout, this, [this] {
        sync_.refresh_live_stream();
        follow_live_stream();
    });
}

void UiBridge::follow_live_stream() {
    const auto period = sync_.live_stream_period();
    if (!period) {
        live_stream_timer_.stop();
        return;
    }
    const int ms = static_cast<int>(period->count());
    if (!live_stream_timer_.isActive() || live_stream_timer_.interval() != ms) live_stream_timer_.start(ms);
}

void UiBridge::apply(const UiSnapshot& snapshot) {
    sync_.sync_main_window(snapshot);
    follow_live_stream();
    ++applied_;
    if (on_unread_) on_unread_(snapshot.has_unread);
}

SnapshotPublisher::Deliver deliver_to(QPointer<UiBridge> bridge) {
    QThread* ui_thread = bridge ? bridge->thread() : nullptr;
    auto mailbox = std::make_shared<SnapshotMailbox>();
    return [bridge, ui_thread, mailbox](UiSnapshot snapshot) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;  // no event loop to post to: the snapshot is dropped here
        // Merged into a snapshot still waiting: the take queued for that one writes it.
        if (!mailbox->put(std::move(snapshot))) return;
        QMetaObject::invokeMethod(
            app,
            [bridge, ui_thread, mailbox] {
                auto oldest = mailbox->take();  // taken even when dropped, one per take queued
                if (QThread::currentThread() != ui_thread || !bridge || !oldest) return;
                bridge->apply(*oldest);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace quorvane::ui
