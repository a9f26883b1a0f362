#pragma once
// The snapshots handed to the UI thread and not taken yet. Each snapshot is whole, so a newer one
// replaces one still waiting: the UI thread writes only the newest, however many steps ran
// meanwhile. Filled from the network thread, emptied on the UI thread.
#include <mutex>
#include <optional>
#include <utility>

#include "ui/bridge/snapshot.hpp"

namespace quorvane::ui {

class SnapshotMailbox {
public:
    //! Keeps `snapshot` in place of any still waiting. True when none was waiting: a take is due.
    bool put(UiSnapshot snapshot) {
        std::optional<UiSnapshot> replaced;  // freed outside the lock
        std::lock_guard lock(mutex_);
        const bool was_empty = !waiting_;
        if (!was_empty) replaced = std::move(waiting_);
        waiting_ = std::move(snapshot);
        return was_empty;
    }

    //! The newest snapshot, or none when it was already taken.
    std::optional<UiSnapshot> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(waiting_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<UiSnapshot> waiting_;
};

}  // namespace quorvane::ui
