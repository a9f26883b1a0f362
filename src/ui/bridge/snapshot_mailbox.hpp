#pragma once
// The snapshots handed to the UI thread and not taken yet, oldest first. Each take writes one, so
// the window passes through every state a step showed (a flag that is on for one step, a text the
// state echoed). A snapshot that differs from the one still waiting before it in its list parts
// alone is merged into that one instead (`merge_into`): the window writes the newest lists once
// and loses nothing else. Filled on the network thread, emptied on the UI thread.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "ui/bridge/snapshot.hpp"

namespace quorvane::ui {

class SnapshotMailbox {
public:
    //! Queues `snapshot`, or merges it into the last one waiting. True when it was queued: one
    //! more take is due.
    bool put(UiSnapshot snapshot);
    //! The oldest snapshot waiting, or none.
    std::optional<UiSnapshot> take();
    std::size_t waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<UiSnapshot> waiting_;
};

}  // namespace quorvane::ui
