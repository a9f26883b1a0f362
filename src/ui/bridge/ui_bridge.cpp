#include "ui/bridge/ui_bridge.hpp"

#include <QCoreApplication>
#include <QThread>

namespace quorvane::ui {

UiBridge::UiBridge(AppSender tx) : window_(std::move(tx)), sync_(window_, shelf_) {}

void UiBridge::apply(const UiSnapshot& snapshot) {
    sync_.sync_main_window(snapshot);
    ++applied_;
    if (on_unread_) on_unread_(snapshot.has_unread);
}

SnapshotPublisher::Deliver deliver_to(QPointer<UiBridge> bridge) {
    QThread* ui_thread = bridge ? bridge->thread() : nullptr;
    return [bridge, ui_thread](UiSnapshot snapshot) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;  // no event loop to post to: the snapshot is dropped here
        // One allocation carries the snapshot; the closure owns it until the UI thread runs it.
        auto post = std::make_shared<UiSnapshot>(std::move(snapshot));
        QMetaObject::invokeMethod(
            app,
            [bridge, ui_thread, post] {
                if (QThread::currentThread() != ui_thread || !bridge) return;
                bridge->apply(*post);
            },
            Qt::QueuedConnection);
    };
}

}  // namespace quorvane::ui
