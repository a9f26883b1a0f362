// The composer: its text with mention suggestions and the typing signal, the attachment, and
// sending: an edit, a new message (group-encrypted where the conversation has a key), or a
// direct message, which travels over the live peer link with an encrypted history copy.
#include <algorithm>

#include "crypto/attachment.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "records/value/convex_parse.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/picked_image.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/mentions.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace quorvane::update {

namespace {

constexpr std::string_view voice_note_marker = "\x01QUORVANE_VOICE_NOTE\x01";
constexpr auto typing_interval = std::chrono::seconds(2);
constexpr std::string_view maybe_sent_notice =
    "No answer from the server: the message may have been sent. Sending it again checks first.";

bool group_keyed(const std::optional<std::string>& kind) { return kind && crypto::group_keyed_kind(*kind); }

std::string shown_name(const api::Friend& f) { return f.nickname.empty() ? f.display_name : f.nickname; }

std::vector<std::string> mention_candidates(const AppState& state) {
    const auto& kind = state.conversations.selected_conversation_kind;
    std::vector<std::string> names;
    if (kind == "voice" || kind == "channel") {
        for (const auto& m : state.servers.members) names.push_back(m.display_name);
        names.emplace_back("everyone");
        return names;
    }
    const auto& friends = state.friends.friends;
    if (kind == "group") {
        for (const auto& f : friends) names.push_back(shown_name(f));
        names.emplace_back("everyone");
        return names;
    }
    if (const auto& peer = state.conversations.selected_peer_user_id) {
        const auto f = std::ranges::find(friends, *peer, &api::Friend::user_id);
        if (f != friends.end()) return {shown_name(*f)};
    }
    for (const auto& f : friends) names.push_back(shown_name(f));
    return names;
}

std::string attachment_file_name(const ComposerAttachment& a) { return util::file_extension_for_mime(a.mime, "attachment"); }

// The composer empties as the send starts, as the window's field did at Send, so what the user
// types next starts from nothing; the text is kept here and put back if the send fails.
void remember_pending(AppState& state, std::optional<std::string> editing_id, bool editing_encrypted) {
    auto& c = state.conversations;
    c.sending = true;
    c.pending_send = PendingSend{*c.selected_conversation_id, std::exchange(c.composer_text, {}), std::move(editing_id),
                                 editing_encrypted};
    c.mention_suggestions.clear();
}

// B: an edit of an earlier message; edit mode ends here whatever follows.
Effect submit_edit(AppState& state, const std::string& text) {
    auto& c = state.conversations;
    std::string message_id = std::move(*c.editing_message_id);
    c.editing_message_id.reset();
    if (text.empty()) return Effect::none();
    std::string body = text;
    if (c.editing_encrypted) {
        const crypto::MessagePayload payload{.text = text};
        if (group_keyed(c.selected_conversation_kind)) {
            const auto* store = state.crypto.group_keys ? &*state.crypto.group_keys : nullptr;
            if (!store || !c.selected_conversation_id || !store->get(*c.selected_conversation_id)) {
                c.chat_error = "Group key not ready \u2014 wait a moment and try again";
                return Effect::none();
            }
            auto wire = crypto::encrypt_group_payload(store, *c.selected_conversation_id, payload,
                                                      state.settings.e2ee_pad_messages);
            if (!wire) {
                c.chat_error = "Could not re-encrypt edited message";
                return Effect::none();
            }
            body = std::move(*wire);
        } else if (c.selected_conversation_kind == "direct") {
            // The history copy is made by a job (the ratchet session and the decrypt cache are
            // files); its result sends the edit.
            auto history = direct_history(state);
            if (!history) {
                c.chat_error = "Could not re-encrypt edited message";
                return Effect::none();
            }
            c.mention_suggestions.clear();
            remember_pending(state, message_id, c.editing_encrypted);
            return Effect::task(CryptoJob{job::SealDirectBody{state.local, std::move(*history), payload,
                                                              std::move(message_id), std::nullopt}});
        }
    }
    if (!c.selected_conversation_id) return Effect::none();
    remember_pending(state, message_id, c.editing_encrypted);
    const auto& conn = state.connection;
    auto call = job::session_call(MessageTask::EditMessage, conn.client, conn.session->token);
    job::with(call, "messageId", std::move(message_id));
    job::with(call, "body", std::move(body));
    return Effect::task(MessageJob{std::move(call)});
}

// C: a new message of a group, a server channel or another conversation that is not direct.
Effect submit_new(AppState& state, const std::string& text) {
    auto& c = state.conversations;
    const auto& attachment = c.composer_attachment;
    if (text.empty() && !attachment) return Effect::none();
    if (!c.selected_conversation_id) return Effect::none();
    const std::string& conversation_id = *c.selected_conversation_id;
    const bool keyed = group_keyed(c.selected_conversation_kind);
    std::optional<crypto::HeldGroupKey> key;
    if (keyed && state.crypto.group_keys) key = state.crypto.group_keys->get(conversation_id);
    // A group, channel or voice conversation never goes out in clear: the message waits in the
    // composer while the key is fetched, and a failure to get one says why there.
    if (keyed && !key) {
        c.chat_error = std::string(crypto::group_key_not_ready);
        return group_key_effect(state);
    }
    std::string body = text;
    bool encrypted = false;
    std::optional<job::Upload> upload;
    if (attachment) upload = job::Upload{attachment->bytes, attachment_file_name(*attachment)};
    if (key) {
        crypto::MessagePayload payload{.text = text};
        if (upload) {
            auto sealed = crypto::encrypt_attachment(upload->bytes);
            upload->bytes = std::move(sealed.ciphertext);
            payload.att_key = std::move(sealed.key);
            payload.att_nonce = std::move(sealed.nonce);
        }
        auto wire = crypto::encrypt_group_payload(&*state.crypto.group_keys, conversation_id, payload,
                                                  state.settings.e2ee_pad_messages);
        if (!wire) {
            c.chat_error = "Could not encrypt message";
            return Effect::none();
        }
        body = std::move(*wire);
        encrypted = true;
    }
    std::optional<std::string> reply_to;
    if (c.reply_target) reply_to = c.reply_target->message_id;
    c.chat_error.reset();
    // The attachment and the reply stay until the backend took the message.
    remember_pending(state, std::nullopt, false);
    // The same text again after a lost reply: the newest page says whether it arrived.
    if (const auto& unconfirmed = c.unconfirmed_send;
        unconfirmed && unconfirmed->conversation_id == conversation_id && unconfirmed->text == text) {
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::CheckSent, conn.client, conn.session->token);
        job::with(call, "conversationId", conversation_id);
        call.target_id = conversation_id;
        return Effect::task(MessageJob{std::move(call)});
    }
    Effect withdraw = withdraw_typing(state);
    const auto& conn = state.connection;
    job::SendMessage send{conn.client, conn.session->token, conversation_id, std::move(body), encrypted,
                          std::move(upload), std::move(reply_to)};
    return Effect::batch({std::move(withdraw), Effect::task(MessageJob{std::move(send)})});
}

// The local copy of a message sent over the link, shown until the stored history has it.
void append_live_echo(AppState& state, const std::string& peer_id, std::string body,
                      std::optional<std::vector<std::uint8_t>> attachment) {
    auto& live = state.peer.live_messages[peer_id];
    const auto& session = *state.connection.session;
    api::Message m;
    m.id = "peer-out-" + std::to_string(util::now_millis()) + "-" + std::to_string(live.size());
    m.author_id = session.user_id;
    m.author_name = session.display_name;
    m.author_avatar_color = session.avatar_color;
    m.author_avatar_image_url = session.avatar_image_url;
    m.body = std::move(body);
    m.kind = "text";
    if (attachment) {
        m.attachment_url = "vaultmedia:" + m.id;
        state.images.image_cache.insert_or_assign(m.attachment_url, share_bytes(std::move(*attachment)));
    }
    m.sent_at = util::now_millis();
    m.encrypted = true;
    live.push_back(std::move(m));
    ++state.conversations.scroll_to_latest;
}

// A: a direct message goes over the live peer link, with an encrypted history copy when both
// the account and the conversation store history. The link checks come first.
Effect submit_direct(AppState& state, const std::string& text) {
    auto& c = state.conversations;
    const auto& p = state.peer;
    if (!c.selected_peer_user_id) {
        c.chat_error = "Secure channel is not running";
        return Effect::none();
    }
    const std::string peer_id = *c.selected_peer_user_id;
    if (peer_key_changed(state, peer_id)) {
        c.chat_error = std::string(crypto::security_key_changed);
        return Effect::none();
    }
    if (const auto up = p.peer_link_up.find(peer_id); up == p.peer_link_up.end() || !up->second) {
        const auto status = p.peer_link_status.find(peer_id);
        c.chat_error = status != p.peer_link_status.end() && !status->second.empty() ? status->second
                                                                                     : std::string("Secure channel not connected yet");
        return Effect::none();
    }
    const auto handle = p.peer_links.find(peer_id);
    if (handle == p.peer_links.end()) {
        c.chat_error = "Secure channel is not running";
        return Effect::none();
    }
    auto attachment = std::exchange(c.composer_attachment, std::nullopt);
    if (text.empty() && !attachment) return Effect::none();
    if (!c.selected_conversation_id) {
        c.composer_attachment = std::move(attachment);
        return Effect::none();
    }
    c.composer_text.clear();
    c.mention_suggestions.clear();
    c.reply_target.reset();
    c.chat_error.reset();
    if (attachment) {
        peer::send_peer_command(handle->second, peer::cmd::SendPhoto{attachment->bytes, attachment->mime, 0, 0});
        append_live_echo(state, peer_id, {}, attachment->bytes);
    }
    // A caption travels too, after its photo; a voice note's marker stands for no typed text.
    if (!text.empty() && !(attachment && text == voice_note_marker)) {
        peer::send_peer_command(handle->second, peer::cmd::SendText{text});
        append_live_echo(state, peer_id, text, std::nullopt);
    }
    return history_copy_effect(state, text, attachment);
}

}  // namespace

void update_mention_suggestions(AppState& state) {
    auto& c = state.conversations;
    c.mention_suggestions = mentions::mention_suggestions(c.composer_text, mention_candidates(state), 8);
}

Effect composer_text_changed(AppState& state, std::string text) {
    auto& c = state.conversations;
    c.composer_text = std::move(text);
    update_mention_suggestions(state);
    if (!c.selected_conversation_id) return Effect::none();
    if (!text::trim(c.composer_text).empty()) {
        const auto now = MonoClock::now();
        if (c.typing_sent_at && now - *c.typing_sent_at < typing_interval) return Effect::none();
        c.typing_active = true;
        c.typing_sent_at = now;
        return set_typing_effect(state, *c.selected_conversation_id, true);
    }
    return withdraw_typing(state);
}

Effect mention_picked(AppState& state, const std::string& name) {
    auto& c = state.conversations;
    c.composer_text = mentions::insert_mention(c.composer_text, name);
    c.mention_suggestions.clear();
    return Effect::none();
}

Effect attachment_picked(AppState& state, PickedImage image) {
    auto& c = state.conversations;
    switch (image.kind) {
        case PickedImage::Kind::Cancelled: break;
        case PickedImage::Kind::TooLarge: c.chat_error = "Attachment must be smaller than 5MB"; break;
        case PickedImage::Kind::Picked:
            c.composer_attachment = ComposerAttachment{std::move(image.bytes), std::move(image.mime)};
            c.chat_error.reset();
            break;
    }
    return Effect::none();
}

Effect submit_composer(AppState& state) {
    auto& c = state.conversations;
    if (!can_call(state) || c.sending) return Effect::none();
    std::string text(text::trim(c.composer_text));
    if (text::scalar_count(text) > max_message_scalars) {
        c.chat_error = "Message is too long (max 4000 characters)";
        return Effect::none();
    }
    if (c.composer_attachment && c.composer_attachment->mime == "audio/wav") text = voice_note_marker;
    if (c.selected_conversation_kind == "direct" && !c.editing_message_id) return submit_direct(state, text);
    if (c.editing_message_id) return submit_edit(state, text);
    return submit_new(state, text);
}

Effect history_copy_effect(AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment) {
    auto& c = state.conversations;
    const auto& session = state.connection.session;
    if (!session || !session->store_chat_history || !c.conversation_store) return Effect::none();
    if (!c.selected_conversation_id || !c.selected_peer_user_id || !state.connection.client) return Effect::none();
    crypto::MessagePayload payload{.text = text};
    std::optional<job::Upload> upload;
    if (attachment) {
        auto sealed = crypto::encrypt_attachment(attachment->bytes);
        payload.att_key = std::move(sealed.key);
        payload.att_nonce = std::move(sealed.nonce);
        upload = job::Upload{std::move(sealed.ciphertext), attachment_file_name(*attachment)};
    }
    auto history = direct_history(state);
    if (!history) return Effect::none();
    c.sending = true;
    return Effect::task(CryptoJob{job::SealDirectBody{state.local, std::move(*history), std::move(payload), std::nullopt,
                                                      std::move(upload)}});
}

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
            std::string line = "Could not re-encrypt edited message";
            if (!m.body && !m.body.error().empty()) line += ": " + m.body.error();
            if (open) c.chat_error = std::move(line);
            return Effect::none();
        }
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::EditMessage, conn.client, conn.session->token);
        job::with(call, "messageId", std::move(*m.edit_message_id));
        job::with(call, "body", std::move(*m.body));
        return Effect::task(MessageJob{std::move(call)});
    }
    if (!m.body || !can_call(state)) {
        c.sending = false;
        if (!m.body && open) c.chat_error = std::move(m.body.error());
        return Effect::none();
    }
    // The message went over the link already: its copy is stored wherever the user is now.
    const auto& conn = state.connection;
    return Effect::task(MessageJob{job::SendHistoryCopy{conn.client, conn.session->token, std::move(m.conversation_id),
                                                        std::move(*m.body), std::move(m.upload)}});
}

namespace {

// Puts the text of a send that did not go back into its conversation's composer: in place of an
// empty one, else above what the user typed since, so that neither is lost. True when the
// composer held nothing else: it is as it was at Send.
bool put_back(ConversationsState& c, const PendingSend& p) {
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
            c.unconfirmed_send = UnconfirmedSend{pending->conversation_id, sent_text, util::now_millis()};
            c.chat_error = std::string(maybe_sent_notice);
        } else {
            c.chat_error = convex_parse::clean_error(*error);
        }
        if (pending) put_back(c, *pending);
        return Effect::none();
    }
    c.chat_error.reset();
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
        put_back(c, *std::exchange(c.pending_send, std::nullopt));
        if (!m.page) c.chat_error = "Could not check whether the message was sent: " + m.page.error();
        return Effect::none();
    }
    decrypt_with_held_key(state, *m.page);
    const std::string own = state.connection.session ? state.connection.session->user_id : std::string();
    const std::int64_t since = util::now_millis() - resend_check_window_ms;
    const bool there = std::ranges::any_of(*m.page, [&](const api::Message& message) {
        return message.author_id == own && message.body == unconfirmed->text && message.sent_at >= since;
    });
    if (there) return message_sent(state, std::nullopt, false);
    c.unconfirmed_send.reset();
    const PendingSend pending = std::move(*c.pending_send);
    c.sending = false;
    c.pending_send.reset();
    // Not there: the text the user asked to send goes now, unless the user typed meanwhile.
    if (!put_back(c, pending)) return Effect::none();
    return submit_composer(state);
}

Effect message_edited(AppState& state, std::optional<std::string> error) {
    auto& c = state.conversations;
    c.sending = false;
    auto pending = std::exchange(c.pending_send, std::nullopt);
    if (error) {
        c.chat_error = convex_parse::clean_error(*error);
        // Nothing typed since: the edited text and edit mode come back, so that Send tries the
        // edit again. The message itself is unchanged, so newer typing is not mixed with it.
        if (pending && !c.editing_message_id && c.composer_text.empty() && put_back(c, *pending)) {
            c.editing_message_id = pending->editing_message_id;
            c.editing_encrypted = pending->editing_encrypted;
        }
        return Effect::none();
    }
    c.chat_error.reset();
    state.set_toast("Message updated");
    return Effect::none();
}

}  // namespace quorvane::update
