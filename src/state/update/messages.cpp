// Messages: the message list of the open conversation (pins, reports, the image viewer), the
// composer's messages, and the actions on messages. The pages themselves arrive in
// message_pages.cpp; clearing the whole chat is chat_clearing.cpp.
#include <algorithm>
#include <iterator>

#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/outbox.hpp"

namespace quorvane::update {

namespace {

// Toggles the user's own reaction in the local list once the backend has accepted it. With the
// user among 3 reactors the count drops to 2 and the mark goes; with the user not among them 3
// becomes 4; an emoji nobody used yet starts at 1. It works on what the list holds now, since no
// new page is asked for here.
void apply_reaction(AppState& state, const msg::ReactionToggled& m) {
    auto& c = state.conversations;
    auto& messages = c.messages;
    // From the newest: people react to what they have just read.
    const auto newest_first = std::ranges::find(messages.rbegin(), messages.rend(), m.message_id, &api::Message::id);
    // The list may have changed while the call was on its way; a message no longer in it needs no
    // update.
    if (newest_first == messages.rend()) return;
    // base() of a reverse iterator points one past its element, so one step back gives the forward
    // iterator to the same message. Its index decides what follows: with older_count 50, a message
    // at index 53 lowers page_intact to at most 3, while one at index 20 belongs to the older
    // pages and leaves page_intact alone.
    const auto message = std::prev(newest_first.base());
    // Changed here: the next page brings it as the backend has it.
    if (const auto at = static_cast<std::size_t>(message - messages.begin()); at >= c.older_count)
        c.page_intact = std::min(c.page_intact, at - c.older_count);
    auto& reactions = message->reactions;
    const auto r = std::ranges::find(reactions, m.emoji, &api::Reaction::emoji);
    if (r == reactions.end()) {
        reactions.push_back({m.emoji, 1, true});
    } else if (!r->reacted_by_me) {
        ++r->count;
        r->reacted_by_me = true;
    } else if (r->count >= 2) {
        // Others still react with this emoji, so the entry stays and only the user's part is taken
        // out.
        --r->count;
        r->reacted_by_me = false;
    } else {
        // The user was the last one here: the entry goes as a whole, so that no reaction with a
        // count of zero stays in the list.
        reactions.erase(r);
    }
}

template <class Job>
Effect message_task(Job job) {
    return Effect::task(MessageJob{std::move(job)});
}

// Visitor with one overload for each message type. It is built anew for every message and keeps
// nothing of its own: what must last goes into AppState. The state member has to stay declared
// before c, which is initialised from it. Handlers take their message by non-const reference so
// that they can move strings out of it.
struct MessagesHandlers {
    AppState& state;
    ConversationsState& c = state.conversations;

    // A lost typing signal only delays the others' typing line; nothing to show.
    Effect operator()(msg::TypingSent&) { return Effect::none(); }
    Effect operator()(msg::NotificationShown&) { return Effect::none(); }

    Effect operator()(msg::ToggleConversationOverlay&) {
        c.conversation_overlay_open = !c.conversation_overlay_open;
        return Effect::none();
    }
    Effect operator()(msg::MainViewInput1Changed& m) {
        // A held id is what marks a message as chosen for reporting; closing the menu and sending
        // the report both reset it.
        c.report_target = std::move(m.message_id);
        return Effect::none();
    }
    Effect operator()(msg::CloseReportMenu&) {
        c.report_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::ReportMessage& m) {
        // Reset before the connection is tested, so the target is dropped even when no call can be
        // made.
        c.report_target.reset();
        // The session is dereferenced for its token below, so this test has to stay ahead of it.
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::ReportMessage, conn.client, conn.session->token);
        job::with(call, "messageId", std::move(m.message_id));
        job::with(call, "messageBody", std::move(m.body));
        job::with(call, "reason", std::move(m.reason));
        return message_task(std::move(call));
    }
    Effect operator()(msg::ReportMessageDone& m) {
        if (m.error)
            c.chat_line = ChatLine{ChatCause::ReportFailed, std::move(*m.error)};
        else
            state.set_toast(ToastCause::ReportedToStaff);
        return Effect::none();
    }
    Effect operator()(msg::MainViewInput4Changed& m) {
        c.image_viewer_key = std::move(m.media_key);
        return Effect::none();
    }
    Effect operator()(msg::CloseImageViewer&) {
        c.image_viewer_key.reset();
        return Effect::none();
    }
    Effect operator()(msg::PinMessage& m) { return pin(std::move(m.message_id), true); }
    Effect operator()(msg::UnpinMessage& m) { return pin(std::move(m.message_id), false); }
    // The pinned list follows through its live query; only a failure is shown.
    Effect operator()(msg::PinChangeDone& m) {
        if (m.error) state.set_toast(said_toast(ToastCause::Failed, std::move(*m.error)), true);
        return Effect::none();
    }

    Effect operator()(msg::MainViewInput2Changed& m) { return composer_text_changed(state, std::move(m.text)); }
    Effect operator()(msg::MainViewInput3Changed& m) { return mention_picked(state, m.name); }
    Effect operator()(msg::PickAttachmentImage&) { return Effect::task(MessageJob{job::PickAttachmentImage{state.desktop}}); }
    Effect operator()(msg::AttachmentImagePicked& m) { return attachment_picked(state, std::move(m.image)); }
    Effect operator()(msg::RemoveAttachment&) {
        c.composer_attachment.reset();
        return Effect::none();
    }
    Effect operator()(msg::SubmitComposer&) { return submit_composer(state); }
    Effect operator()(msg::MessageSent& m) { return message_sent(state, std::move(m.error), m.maybe_sent); }
    // A copy's answer has three outcomes. The refusal is tested first because it keeps the entry
    // yet lets the copies behind it go on, whereas outbox_settled with false sets outbox_waiting
    // and holds them all back until the retry.
    Effect operator()(msg::HistoryCopySent& m) {
        if (m.error && m.refused) return outbox_refused(state, m.copy_id, std::move(*m.error));
        return outbox_settled(state, m.copy_id, !m.error);
    }
    // Ends the back-off for the whole outbox, and does nothing when none runs.
    Effect operator()(msg::RetryOutbox&) { return outbox_retry(state); }
    // Lifts the refusal of one entry only. While a back-off runs, outbox_flush still sends
    // nothing, so the copy then waits for that to end.
    Effect operator()(msg::RetryOutboxCopy& m) { return outbox_retry_copy(state, m.copy_id); }
    Effect operator()(msg::RemoveOutboxCopy& m) { return outbox_remove(state, m.copy_id); }
    Effect operator()(msg::SentChecked& m) { return sent_checked(state, std::move(m)); }
    Effect operator()(msg::LoadOlderMessages&) { return load_older_messages(state); }
    Effect operator()(msg::RetryMessagesPage&) { return retry_messages_page(state); }
    // A page is used only if the same conversation is open and its oldest stored time is still the
    // one the request was made with; otherwise it is dropped.
    Effect operator()(msg::OlderMessagesLoaded& m) { return older_messages_loaded(state, std::move(m)); }

    Effect operator()(msg::MessageMenuAction& m) {
        // Starts an edit: the message's text replaces whatever draft the composer held.
        c.editing_message_id = std::move(m.message_id);
        c.editing_encrypted = m.encrypted;
        c.composer_text = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::StopEditing&) {
        c.editing_message_id.reset();
        // The text belongs to the message that was being edited; left here, it would stand in the
        // composer as a new draft.
        c.composer_text.clear();
        c.mention_suggestions.clear();
        return Effect::none();
    }
    Effect operator()(msg::MessageEdited& m) { return message_edited(state, std::move(m.error)); }
    Effect operator()(msg::ReplyToMessage& m) {
        // A direct message goes over the link and in a sealed copy, neither of which carries a
        // quote: a reply there would go without it.
        if (c.selected_conversation_kind == "direct") return Effect::none();
        c.reply_target = ReplyTarget{std::move(m.message_id), std::move(m.author), std::move(m.text)};
        return Effect::none();
    }
    Effect operator()(msg::DropReplyTarget&) {
        c.reply_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::DeleteMessage& m) { return remove(std::move(m.message_id), false); }
    Effect operator()(msg::PurgeMessage& m) { return remove(std::move(m.message_id), true); }
    // Success changes nothing here, as show_error acts only on an error.
    Effect operator()(msg::MessageDeleted& m) { return show_error(ChatCause::DeleteFailed, std::move(m.error)); }
    Effect operator()(msg::MessagePurged& m) { return show_error(ChatCause::PurgeFailed, std::move(m.error)); }
    Effect operator()(msg::CopyText& m) {
        state.set_toast(ToastCause::CopiedToClipboard);
        state.window.ui_requests.emplace_back(CopyTextRequest{std::move(m.text)});
        return Effect::none();
    }
    Effect operator()(msg::ToggleReaction& m) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::ToggleReaction, conn.client, conn.session->token);
        // Copied, not moved: both strings are moved into target_id and value further down, and
        // moving them here would leave those without their content.
        job::with(call, "messageId", m.message_id);
        job::with(call, "emoji", m.emoji);
        call.target_id = std::move(m.message_id);
        call.value = std::move(m.emoji);
        return message_task(std::move(call));
    }
    // Applied only once the backend accepted it.
    Effect operator()(msg::ReactionToggled& m) {
        if (m.error)
            c.chat_line = ChatLine{ChatCause::ReactionFailed, std::move(*m.error)};
        else
            apply_reaction(state, m);
        return Effect::none();
    }
    Effect operator()(msg::ToggleClearChatConfirm&) {
        // The confirmation cannot be opened or closed while a clearing is under way.
        if (!c.clearing_chat) c.clear_chat_confirm = !c.clear_chat_confirm;
        return Effect::none();
    }
    Effect operator()(msg::ClearChat&) { return clear_chat(state); }
    Effect operator()(msg::ChatCleared& m) { return chat_cleared(state, std::move(m)); }

    Effect operator()(msg::StartVoiceNote&) { return start_voice_note(state); }
    Effect operator()(msg::VoiceNoteStarted& m) { return voice_note_started(state, std::move(m.error)); }
    Effect operator()(msg::StopVoiceNote&) { return stop_voice_note(state); }
    Effect operator()(msg::VoiceNoteFinished& m) { return voice_note_finished(state, std::move(m.wav)); }
    Effect operator()(msg::PlayCachedSound& m) { return play_cached_sound(state, m.media_key); }

    // Shared by pinning and unpinning, which differ only in the task chosen. No local state
    // changes, so a call that cannot be made leaves no trace.
    Effect pin(std::string message_id, bool on) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(on ? MessageTask::PinMessage : MessageTask::UnpinMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    // The permanent flag picks PurgeMessage over RemoveMessage. The message stays in the local
    // list, as this only sends the request.
    Effect remove(std::string message_id, bool permanent) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(permanent ? MessageTask::PurgeMessage : MessageTask::RemoveMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    // Without an error the chat line is left as it is, so a success does not wipe out an earlier
    // line.
    Effect show_error(ChatCause cause, std::optional<std::string> error) {
        if (error) c.chat_line = ChatLine{cause, std::move(*error)};
        return Effect::none();
    }
};

}  // namespace

// The message is taken by value, so the handlers may empty it freely. std::visit needs an overload
// for every alternative of MessagesMsg: a new message type without a handler does not compile.
Effect reduce_messages(AppState& state, MessagesMsg msg) { return std::visit(MessagesHandlers{state}, msg); }

}  // namespace quorvane::update
