#include "ui/bridge/publisher.hpp"

#include <algorithm>

namespace quorvane::ui {

void SnapshotPublisher::step_begin(const StateMsg& msg) {
    tracked_ = false;
    edit_ = text_edit_of(msg);
    if (edit_) {
        edit_text_ = std::string(edit_->text);  // the message is moved into the reducer next
        edit_->text = edit_text_;
    }
}

void SnapshotPublisher::track(const AppState& state) {
    if (tracked_) return;
    tracked_ = true;
    const TwoWayTexts now = two_way_texts(state);
    for (std::size_t i = 0; i < now.size(); ++i) {
        const bool edited = edit_ && std::ranges::find(edit_->fields, static_cast<TwoWay>(i)) != edit_->fields.end();
        if (edited) ++marks_[i].acked;
        if (!now[i]) continue;
        // The state changed the text itself when it differs from what it was and no edit
        // explains it (an edit whose text the reducer kept as typed).
        const bool explained = edited && *now[i] == edit_text_;
        const bool changed = last_texts_[i] ? *now[i] != *last_texts_[i] : !now[i]->empty();
        if (edited ? !explained : changed) ++marks_[i].rev;
    }
    last_texts_ = now;
    edit_.reset();

    const auto& c = state.conversations;
    // Older pages put above the list do not scroll it: only the live page's messages count.
    const std::size_t count = c.messages.size() - std::min(c.older_count, c.messages.size());
    const bool grew = c.selected_conversation_id && c.selected_conversation_id == scroll_conversation_ && count > scroll_count_;
    // The reducer also raises the request for messages outside the list (live ones, echoes).
    const bool raised = c.scroll_to_latest != scroll_raised_;
    if (grew || raised) ++scroll_counter_;  // wraps at 2^32; the window reacts to a change, not to the value
    scroll_conversation_ = c.selected_conversation_id;
    scroll_count_ = count;
    scroll_raised_ = c.scroll_to_latest;
}

void SnapshotPublisher::publish(const AppState& state) {
    track(state);
    UiSnapshot snapshot = build_ui_snapshot(state, last_);
    last_ = shared_from(snapshot);
    snapshot.two_way_marks = marks_;
    snapshot.chat_scroll_request = scroll_counter_;
    unread_.store(snapshot.has_unread, std::memory_order_relaxed);
    deliver_(std::move(snapshot));
}

void SnapshotPublisher::step_done(const AppState& state) { track(state); }

}  // namespace quorvane::ui
