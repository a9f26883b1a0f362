// The composer: its text with mention suggestions and the typing signal, the attachment, and
// sending: an edit or a new message (group-encrypted where the conversation has a key). A
// direct message is direct_send.cpp; what comes back of a send is send_outcomes.cpp.
#include <algorithm>

#include "crypto/attachment.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/picked_image.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "util/mentions.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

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
        crypto::MessagePayload payload{.text = text};
        // The stored attachment stays as it was: the new text goes with the key and nonce that
        // open it, or the photo would open no more on either side.
        const auto edited = std::ranges::find(c.messages, message_id, &api::Message::id);
        if (edited != c.messages.end()) {
            payload.att_key = edited->att_key;
            payload.att_nonce = edited->att_nonce;
            payload.copy_id = edited->copy_id;  // its other stored copy still shows as one with it
            payload.seen_mark = edited->seen_mark;  // what its writer had seen stays what it had seen
        }
        if (group_keyed(c.selected_conversation_kind)) {
            const auto* store = state.crypto.group_keys ? &*state.crypto.group_keys : nullptr;
            if (!store || !c.selected_conversation_id || !store->get(*c.selected_conversation_id)) {
                c.chat_line = ChatLine{ChatCause::EditKeyNotReady};
                return Effect::none();
            }
            auto wire = crypto::encrypt_group_payload(store, *c.selected_conversation_id, payload,
                                                      state.settings.e2ee_pad_messages);
            if (!wire) {
                c.chat_line = ChatLine{ChatCause::EditNotEncrypted};
                return Effect::none();
            }
            body = std::move(*wire);
        } else if (c.selected_conversation_kind == "direct") {
            // The history copy is made by a job (the ratchet session and the decrypt cache are
            // files); its result sends the edit.
            auto history = direct_history(state);
            if (!history) {
                c.chat_line = ChatLine{ChatCause::EditNotEncrypted};
                return Effect::none();
            }
            // A message that shows at its written time keeps it through the edit.
            if (edited != c.messages.end() && edited->stored_at) {
                payload.sent_at = edited->sent_at;
                payload.seen_at = edited->seen_at;
            }
            c.mention_suggestions.clear();
            remember_pending(state, message_id, c.editing_encrypted);
            return Effect::task(CryptoJob{job::SealDirectBody{state.local, std::move(*history), std::move(payload),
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
        c.chat_line = ChatLine{ChatCause::SendKeyNotReady};
        c.send_awaiting_key = std::string(text::trim(c.composer_text));
        return group_key_effect(state);
    }
    std::string body = text;
    bool encrypted = false;
    std::optional<api::FileUpload> upload;
    if (attachment) upload = api::FileUpload{attachment->bytes, attachment_file_name(*attachment)};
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
            c.chat_line = ChatLine{ChatCause::NotEncrypted};
            return Effect::none();
        }
        body = std::move(*wire);
        encrypted = true;
    }
    std::optional<std::string> reply_to;
    if (c.reply_target) reply_to = c.reply_target->message_id;
    c.chat_line.reset();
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
        const auto now = state.now.mono;
        if (c.typing_sent_at && now - *c.typing_sent_at < state.typing_periods.interval) return Effect::none();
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
        case PickedImage::Kind::TooLarge: c.chat_line = ChatLine{ChatCause::AttachmentTooLarge}; break;
        case PickedImage::Kind::Picked:
            c.composer_attachment = ComposerAttachment{std::move(image.bytes), std::move(image.mime)};
            c.chat_line.reset();
            break;
    }
    return Effect::none();
}

Effect submit_composer(AppState& state) {
    auto& c = state.conversations;
    // A direct message goes over the link at once, its stored copy queued in the outbox: only
    // the other roads wait for the answer to the send before.
    const bool live = c.selected_conversation_kind == "direct" && !c.editing_message_id;
    if (!can_call(state) || (c.sending && !live)) return Effect::none();
    c.send_awaiting_key.reset();
    std::string text(text::trim(c.composer_text));
    if (text::scalar_count(text) > max_message_scalars) {
        c.chat_line = ChatLine{ChatCause::MessageTooLong};
        return Effect::none();
    }
    if (c.composer_attachment && c.composer_attachment->mime == voice_note_mime) text = voice_note_marker;
    if (c.selected_conversation_kind == "direct" && !c.editing_message_id) return submit_direct(state, text);
    if (c.editing_message_id) return submit_edit(state, text);
    return submit_new(state, text);
}

}  // namespace quorvane::update
