// What comes back of a send: the sealed history copy of a direct message or edit, the backend's
// answer to a send or an edit, and the look at the conversation after a lost answer. A send that
// did not go gives the composer its text back.
#include <algorithm>
#include <string_view>
#include <utility>

#include "records/value/convex_parse.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/outbox.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

constexpr std::string_view maybe_sent_notice =
    "No answer from the server: the message may have been sent. Sending it again checks first.";

}  // namespace

Effect direct_body_sealed(AppState& state, msg::DirectBodySealed m) {
    auto& c = state.conversations;
    show_store_notices(state, m.notices);
    const bool open = c.selected_conversation_id == m.conversation_id;
    if (m.edit_message_id) {
        // The edit waits for its copy: one given up since (a sign-out) is not sent.
        if (!c.pending_send || c.pending_send->editing_message_id != m.edit_message_id) return Effect::none();
        if (!m.body || !can_call(state)) {
            c.sending = false;
            c.pending_send.reset();
            if (open) c.chat_line = ChatLine{ChatCause::EditNotEncrypted, m.body ? std::string() : m.body.error().why};
            return Effect::none();
        }
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::EditMessage, conn.client, conn.session->token);
        job::with(call, "messageId", std::move(*m.edit_message_id));
        job::with(call, "body", std::move(*m.body));
        return Effect::task(MessageJob{std::move(call)});
    }
    // Anything else is the copy of an outbox entry, the one on its way.
    if (!m.copy_id || c.outbox_in_flight != m.copy_id) return Effect::none();
    if (!m.body) return outbox_unsealed(state, *m.copy_id, std::move(m.body.error()));
    if (!can_call(state)) return outbox_settled(state, *m.copy_id, false);
    c.outbox_untried.erase(*m.copy_id);
    // The message went over the link already: its copy is stored wherever the user is now.
    const auto& conn = state.connection;
    return Effect::task(MessageJob{job::SendHistoryCopy{conn.client, conn.session->token, std::move(m.conversation_id),
                                                        std::move(*m.body), std::move(m.upload), std::move(*m.copy_id)}});
}

namespace {

// Puts the text of a send that did not go back into its conversation's composer: in place of an
// empty one, else above what the user typed since, so that neither is lost. True when the
// composer held nothing else: it is as it was at Send.
bool put_back_unsent(ConversationsState& c, const PendingSend& p) {
    if (c.selected_conversation_id != p.conversation_id) return false;
    if (!c.composer_text.empty()) {
        if (!p.composer_text.empty()) c.composer_text = p.composer_text + "\n" + c.composer_text;
        return false;
    }
    c.composer_text = p.composer_text;
    return true;
}

}  // namespace

Effect message_sent(AppState& state, std::optional<std::string> error, bool maybe_sent) {
    auto& c = state.conversations;
    c.sending = false;
    auto pending = std::exchange(c.pending_send, std::nullopt);
    if (error) {
        const std::string sent_text(pending ? text::trim(pending->composer_text) : std::string_view());
        if (maybe_sent && pending && !pending->editing_message_id && !sent_text.empty()) {
            // The next Send of the same text looks at the conversation first.
            c.unconfirmed_send = UnconfirmedSend{pending->conversation_id, sent_text, state.now.wall_ms};
            c.chat_line = ChatLine{ChatCause::MaybeSent};
        } else {
            c.chat_line = ChatLine{ChatCause::SendFailed, convex_parse::clean_error(*error)};
        }
        if (pending) put_back_unsent(c, *pending);
        return Effect::none();
    }
    c.chat_line.reset();
    if (pending && c.unconfirmed_send && c.unconfirmed_send->conversation_id == pending->conversation_id)
        c.unconfirmed_send.reset();
    // The text left at Send; the attachment and the reply that went with it leave now.
    if (pending && c.selected_conversation_id == pending->conversation_id) {
        c.composer_attachment.reset();
        c.reply_target.reset();
    }
    return Effect::none();
}

Effect sent_checked(AppState& state, msg::SentChecked m) {
    auto& c = state.conversations;
    if (!c.pending_send || c.pending_send->conversation_id != m.conversation_id) return Effect::none();
    const auto& unconfirmed = c.unconfirmed_send;
    // The page is read as the open conversation's: one opened since, or a chat cleared meanwhile,
    // ends the check and the next Send starts afresh.
    if (!m.page || !unconfirmed || unconfirmed->conversation_id != m.conversation_id ||
        c.selected_conversation_id != m.conversation_id) {
        c.sending = false;
        put_back_unsent(c, *std::exchange(c.pending_send, std::nullopt));
        if (!m.page) c.chat_line = ChatLine{ChatCause::SendUnchecked, m.page.error()};
        return Effect::none();
    }
    decrypt_with_held_key(state, *m.page);
    const std::string own = state.connection.session ? state.connection.session->user_id : std::string();
    const std::int64_t since = state.now.wall_ms - resend_check_window_ms;
    const bool there = std::ranges::any_of(*m.page, [&](const api::Message& message) {
        return message.author_id == own && message.body == unconfirmed->text && message.sent_at >= since;
    });
    if (there) return message_sent(state, std::nullopt, false);
    c.unconfirmed_send.reset();
    const PendingSend pending = std::move(*c.pending_send);
    c.sending = false;
    c.pending_send.reset();
    // Not there: the text the user asked to send goes now, unless the user typed meanwhile.
    if (!put_back_unsent(c, pending)) return Effect::none();
    return submit_composer(state);
}

Effect message_edited(AppState& state, std::optional<std::string> error) {
    auto& c = state.conversations;
    c.sending = false;
    auto pending = std::exchange(c.pending_send, std::nullopt);
    if (error) {
        c.chat_line = ChatLine{ChatCause::EditFailed, convex_parse::clean_error(*error)};
        // Nothing typed since: the edited text and edit mode come back, so that Send tries the
        // edit again. The message itself is unchanged, so newer typing is not mixed with it.
        if (pending && !c.editing_message_id && c.composer_text.empty() && put_back_unsent(c, *pending)) {
            c.editing_message_id = pending->editing_message_id;
            c.editing_encrypted = pending->editing_encrypted;
        }
        return Effect::none();
    }
    c.chat_line.reset();
    state.set_toast(ToastCause::MessageUpdated);
    return Effect::none();
}

}  // namespace quorvane::update
