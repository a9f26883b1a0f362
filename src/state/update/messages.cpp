// Messages: the message list of the open conversation (pins, reports, the image viewer), the
// composer's messages, and the actions on messages and on the whole chat. The pages themselves
// arrive in message_pages.cpp.
#include <algorithm>
#include <iterator>

#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/peer_handlers.hpp"

namespace quorvane::update {

namespace {

constexpr std::string_view clear_request = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";

// The media of these messages that exist only on this machine.
void drop_local_media(ImageState& images, const std::vector<api::Message>& messages) {
    for (const auto& m : messages) {
        if (!m.attachment_url.starts_with(local_media_prefix)) continue;
        images.image_cache.erase(m.attachment_url);
        images.failed_image_urls.erase(m.attachment_url);
    }
}

void apply_reaction(AppState& state, const msg::ReactionToggled& m) {
    auto& c = state.conversations;
    auto& messages = c.messages;
    // From the newest: people react to what they have just read.
    const auto newest_first = std::ranges::find(messages.rbegin(), messages.rend(), m.message_id, &api::Message::id);
    if (newest_first == messages.rend()) return;
    const auto message = std::prev(newest_first.base());
    // Changed here: the next page brings it as the backend has it.
    c.page_intact = std::min(c.page_intact, static_cast<std::size_t>(message - messages.begin()));
    auto& reactions = message->reactions;
    const auto r = std::ranges::find(reactions, m.emoji, &api::Reaction::emoji);
    if (r == reactions.end()) {
        reactions.push_back({m.emoji, 1, true});
    } else if (!r->reacted_by_me) {
        ++r->count;
        r->reacted_by_me = true;
    } else if (r->count >= 2) {
        --r->count;
        r->reacted_by_me = false;
    } else {
        reactions.erase(r);
    }
}

Effect clear_chat(AppState& state) {
    auto& c = state.conversations;
    const auto& kind = c.selected_conversation_kind;
    if (kind == "voice" || kind == "channel") {
        c.clear_chat_confirm = false;
        state.set_toast("Server channels can't be wiped this way");
        return Effect::none();
    }
    if (!can_call(state) || !c.selected_conversation_id || c.clearing_chat) return Effect::none();
    c.clear_chat_confirm = false;
    c.clearing_chat = true;
    c.chat_error.reset();
    const std::string conversation_id = *c.selected_conversation_id;
    // The peer clears its own copy when the live link carries the request; a link that is down
    // or whose key shows as changed is not told.
    if (kind == "direct" && c.selected_peer_user_id) {
        const std::string& peer = *c.selected_peer_user_id;
        const auto& p = state.peer;
        const auto up = p.peer_link_up.find(peer);
        const auto handle = p.peer_links.find(peer);
        if (up != p.peer_link_up.end() && up->second && handle != p.peer_links.end() && !peer_key_changed(state, peer))
            peer::send_peer_command(handle->second, peer::cmd::SendText{std::string(clear_request)});
    }
    Effect forget = clear_local_chat(state, conversation_id);
    const auto& conn = state.connection;
    return Effect::batch(
        {std::move(forget), Effect::task(MessageJob{job::ClearConversation{conn.client, conn.session->token, conversation_id}})});
}

Effect chat_cleared(AppState& state, msg::ChatCleared m) {
    auto& c = state.conversations;
    c.clearing_chat = false;
    if (!m.result) {
        // The error line belongs to the cleared chat; the toast says it wherever the user is.
        if (c.selected_conversation_id == m.conversation_id) c.chat_error = "Server history: " + m.result.error();
        state.set_toast("Local caches cleared");
        return Effect::none();
    }
    // What reached the cleared chat meanwhile goes too; whatever the user opened since stays.
    Effect forget = clear_local_chat(state, m.conversation_id);
    state.set_toast(std::move(*m.result));
    return forget;
}

template <class Job>
Effect message_task(Job job) {
    return Effect::task(MessageJob{std::move(job)});
}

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
        c.report_target = std::move(m.message_id);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction1&) {
        c.report_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::ReportMessage& m) {
        c.report_target.reset();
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
            c.chat_error = std::move(*m.error);
        else
            state.set_toast("Reported to staff");
        return Effect::none();
    }
    Effect operator()(msg::MainViewInput4Changed& m) {
        c.image_viewer_key = std::move(m.media_key);
        return Effect::none();
    }
    Effect operator()(msg::DialogAction1&) {
        c.image_viewer_key.reset();
        return Effect::none();
    }
    Effect operator()(msg::PinMessage& m) { return pin(std::move(m.message_id), true); }
    Effect operator()(msg::UnpinMessage& m) { return pin(std::move(m.message_id), false); }
    // The pinned list follows through its live query; only a failure is shown.
    Effect operator()(msg::PinChangeDone& m) {
        if (m.error) state.set_toast(std::move(*m.error));
        return Effect::none();
    }

    Effect operator()(msg::MainViewInput2Changed& m) { return composer_text_changed(state, std::move(m.text)); }
    Effect operator()(msg::MainViewInput3Changed& m) { return mention_picked(state, m.name); }
    Effect operator()(msg::PickAttachmentImage&) { return Effect::task(MessageJob{job::PickAttachmentImage{state.desktop}}); }
    Effect operator()(msg::AttachmentImagePicked& m) { return attachment_picked(state, std::move(m.image)); }
    Effect operator()(msg::MainViewAction2&) {
        c.composer_attachment.reset();
        return Effect::none();
    }
    Effect operator()(msg::SubmitComposer&) { return submit_composer(state); }
    Effect operator()(msg::MessageSent& m) { return message_sent(state, std::move(m.error), m.maybe_sent); }
    Effect operator()(msg::SentChecked& m) { return sent_checked(state, std::move(m)); }

    Effect operator()(msg::MessageMenuAction& m) {
        c.editing_message_id = std::move(m.message_id);
        c.editing_encrypted = m.encrypted;
        c.composer_text = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction3&) {
        c.editing_message_id.reset();
        c.composer_text.clear();
        c.mention_suggestions.clear();
        return Effect::none();
    }
    Effect operator()(msg::MessageEdited& m) { return message_edited(state, std::move(m.error)); }
    Effect operator()(msg::MessageAction3& m) {
        c.reply_target = ReplyTarget{std::move(m.message_id), std::move(m.author), std::move(m.text)};
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction4&) {
        c.reply_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::DeleteMessage& m) { return remove(std::move(m.message_id), false); }
    Effect operator()(msg::PurgeMessage& m) { return remove(std::move(m.message_id), true); }
    Effect operator()(msg::MessageDeleted& m) { return show_error(std::move(m.error)); }
    Effect operator()(msg::MessagePurged& m) { return show_error(std::move(m.error)); }
    Effect operator()(msg::CopyText& m) {
        state.set_toast("Copied to clipboard");
        state.window.ui_requests.emplace_back(CopyTextRequest{std::move(m.text)});
        return Effect::none();
    }
    Effect operator()(msg::ToggleReaction& m) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::ToggleReaction, conn.client, conn.session->token);
        job::with(call, "messageId", m.message_id);
        job::with(call, "emoji", m.emoji);
        call.target_id = std::move(m.message_id);
        call.value = std::move(m.emoji);
        return message_task(std::move(call));
    }
    // Applied only once the backend accepted it.
    Effect operator()(msg::ReactionToggled& m) {
        if (m.error)
            c.chat_error = std::move(*m.error);
        else
            apply_reaction(state, m);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction5&) {
        if (!c.clearing_chat) c.clear_chat_confirm = !c.clear_chat_confirm;
        return Effect::none();
    }
    Effect operator()(msg::ClearChat&) { return clear_chat(state); }
    Effect operator()(msg::ChatCleared& m) { return chat_cleared(state, std::move(m)); }

    Effect operator()(msg::MainViewBlockingAction1&) { return start_voice_note(state); }
    Effect operator()(msg::MainViewBlockingResult1& m) { return voice_note_started(state, std::move(m.error)); }
    Effect operator()(msg::MainViewBlockingAction2&) { return stop_voice_note(state); }
    Effect operator()(msg::MainViewBlockingResult2& m) { return voice_note_finished(state, std::move(m.wav)); }
    Effect operator()(msg::PlayCachedSound& m) { return play_cached_sound(state, m.media_key); }

    Effect pin(std::string message_id, bool on) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(on ? MessageTask::PinMessage : MessageTask::UnpinMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    Effect remove(std::string message_id, bool permanent) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(permanent ? MessageTask::PurgeMessage : MessageTask::RemoveMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    Effect show_error(std::optional<std::string> error) {
        if (error) c.chat_error = std::move(*error);
        return Effect::none();
    }
};

}  // namespace

Effect clear_local_chat(AppState& state, const std::string& conversation_id) {
    auto& c = state.conversations;
    const bool open = c.selected_conversation_id == conversation_id;
    // The peer of a direct chat: the open one's, else the conversation list's.
    std::optional<std::string> peer;
    if (open) {
        peer = c.selected_peer_user_id;
    } else if (const auto listed = std::ranges::find(c.conversations, conversation_id, &api::Conversation::conversation_id);
               listed != c.conversations.end() && listed->kind == "direct") {
        peer = listed->peer_user_id;
    }
    // The files go by a job, behind whatever the disk queue holds for this chat: a page being
    // decrypted leaves its cache, which this removes. The peer's decrypt cache holds this chat's
    // plaintexts; the ratchet session stays: it is the pair's key state, and a fresh one would
    // make the next messages unreadable.
    Effect forget = Effect::none();
    if (const auto& session = state.connection.session)
        forget = Effect::task(CryptoJob{job::ForgetLocalChat{state.local, session->user_id, conversation_id, peer}});
    if (c.unconfirmed_send && c.unconfirmed_send->conversation_id == conversation_id) c.unconfirmed_send.reset();
    // Only this conversation's live messages and local media: a peer's clear request reaches
    // no other chat.
    if (peer) {
        auto& live = state.peer.live_messages;
        if (auto found = live.find(*peer); found != live.end()) {
            drop_local_media(state.images, found->second);
            live.erase(found);
        }
    }
    if (!open) return forget;
    drop_local_media(state.images, c.messages);
    c.messages.clear();
    c.delivered_page.reset();
    // A page decrypted from before the clearing is not shown.
    c.waiting_page.reset();
    c.waiting_pins = 0;
    c.composer_attachment.reset();
    c.reply_target.reset();
    c.editing_message_id.reset();
    c.composer_text.clear();
    c.clear_chat_confirm = false;
    return forget;
}

Effect reduce_messages(AppState& state, MessagesMsg msg) { return std::visit(MessagesHandlers{state}, msg); }

}  // namespace quorvane::update
