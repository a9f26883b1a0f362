// The composer: its text with mention suggestions and the typing signal, the attachment, and
// sending: an edit, a new message (group-encrypted where the conversation has a key), or a
// direct message, which travels over the live peer link with an encrypted history copy. What
// comes back of a send is send_outcomes.cpp.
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
#include "state/update/peer_handlers.hpp"
#include "util/mentions.hpp"
#include "util/shell_text.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace quorvane::update {

namespace {

constexpr std::string_view voice_note_marker = "\x01QUORVANE_VOICE_NOTE\x01";
constexpr auto typing_interval = std::chrono::seconds(2);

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

}  // namespace quorvane::update
