#pragma once
// The network side of the road to the window: after each reducer step the publisher builds the
// snapshot, marks the two-way texts (how many edits the state has taken in, and whether it changed
// a text by itself), raises the scroll counter when the open conversation gained messages, keeps
// the unread flag and hands the snapshot on. Network thread only, except `unread`.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "state/app_state.hpp"
#include "state/msg/state_msg.hpp"
#include "ui/bridge/snapshot.hpp"

namespace quorvane::ui {

class SnapshotPublisher {
public:
    using Deliver = std::function<void(UiSnapshot)>;
    explicit SnapshotPublisher(Deliver deliver) : deliver_(std::move(deliver)) {}

    //! A message is about to be reduced.
    void step_begin(const StateMsg& msg);
    //! A snapshot of `state` is due.
    void publish(const AppState& state);
    //! The step ended, published or not.
    void step_done(const AppState& state);

    //! The unread flag of the last published snapshot (read by the tray from its own thread).
    bool unread() const { return unread_.load(std::memory_order_relaxed); }

private:
    void track(const AppState& state);

    Deliver deliver_;
    std::atomic<bool> unread_{false};
    // Two-way texts: the edit of the step under way, what each text was, and its marks.
    std::optional<TextEdit> edit_;
    std::string edit_text_;
    bool tracked_ = false;
    TwoWayTexts last_texts_;
    TwoWayMarks marks_{};
    // The scroll counter moves when the open conversation's message list grows or the reducer asks.
    std::optional<std::string> scroll_conversation_;
    std::size_t scroll_count_ = 0;
    std::uint32_t scroll_counter_ = 0;
    std::uint32_t scroll_raised_ = 0;  // the state's scroll request as last seen
    SharedFromLast last_;  // what the last snapshot shares with the next one
};

}  // namespace quorvane::ui
