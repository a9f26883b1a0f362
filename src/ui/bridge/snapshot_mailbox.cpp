/*
 * Queues snapshots under one mutex: `put` tries to fold the new one into the newest waiting and
 * appends it only when that fails, and `take` moves the oldest out.
 */
#include "ui/bridge/snapshot_mailbox.hpp"

#include <utility>

namespace quorvane::ui {

bool SnapshotMailbox::put(UiSnapshot snapshot) {
    std::lock_guard lock(mutex_);
    if (!waiting_.empty() && merge_into(waiting_.back(), snapshot)) return false;  // `snapshot` is freed outside the lock
    waiting_.push_back(std::move(snapshot));
    return true;
}

std::optional<UiSnapshot> SnapshotMailbox::take() {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return std::nullopt;
    // Moved out before the pop, which destroys the front element.
    std::optional<UiSnapshot> oldest(std::move(waiting_.front()));
    waiting_.pop_front();
    return oldest;
}

std::size_t SnapshotMailbox::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace quorvane::ui
