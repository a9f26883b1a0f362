#include "state/update/outbox.hpp"

#include <algorithm>
#include <utility>

#include "crypto/attachment.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/update/area.hpp"
#include "util/log.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

Effect save_outbox(const AppState& state) {
    const auto& session = state.connection.session;
    if (!session) return Effect::none();
    return Effect::task(CryptoJob{job::SaveOutbox{state.local, session->user_id, state.conversations.outbox}});
}

}  // namespace

bool outbox_full(const AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment) {
    const auto& session = state.connection.session;
    if (!session || !session->store_chat_history) return false;  // nothing waits in the outbox
    return !crypto::outbox_has_room(state.conversations.outbox, text.size(), attachment ? attachment->bytes.size() : 0);
}

Effect outbox_add(AppState& state, std::string id, const std::string& text, std::int64_t sent_at,
                  const std::optional<ComposerAttachment>& attachment, std::optional<std::int64_t> seen_at,
                  std::optional<std::string> seen_mark) {
    auto& c = state.conversations;
    if (!c.selected_conversation_id || !c.selected_peer_user_id) return Effect::none();
    crypto::OutboxEntry entry{id, *c.selected_conversation_id, *c.selected_peer_user_id, text, sent_at};
    if (attachment) {
        entry.attachment = std::make_shared<const std::vector<std::uint8_t>>(attachment->bytes);
        entry.attachment_mime = attachment->mime;
    }
    entry.seen_at = seen_at;
    entry.seen_mark = std::move(seen_mark);
    c.outbox.push_back(std::move(entry));
    c.outbox_untried.insert(std::move(id));
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

Effect outbox_settled(AppState& state, const std::string& id, bool stored) {
    auto& c = state.conversations;
    if (c.outbox_in_flight != id) return Effect::none();  // a copy of an account signed out since
    c.outbox_in_flight.reset();
    c.outbox_untried.erase(id);
    if (!stored) {
        // Kept in its place, on disk as it is; the copies behind it wait for it.
        ++c.outbox_failures;
        c.outbox_waiting = true;
        const auto entry = std::ranges::find(c.outbox, id, &crypto::OutboxEntry::id);
        if (entry != c.outbox.end() && c.selected_conversation_id == entry->conversation_id)
            c.chat_line = ChatLine{ChatCause::CopyNotTaken};
        return Effect::none();
    }
    c.outbox_failures = 0;
    // The copy that was not taken is stored now: the line that said so has nothing left to say.
    if (is_cause(c.chat_line, ChatCause::CopyNotTaken)) c.chat_line.reset();
    std::erase_if(c.outbox, [&](const crypto::OutboxEntry& e) { return e.id == id; });
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

bool refused_for_good(const client::Failure& failure) {
    const unsigned status = failure.status;
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

Effect outbox_refused(AppState& state, const std::string& id, const client::Failure& failure) {
    auto& c = state.conversations;
    if (c.outbox_in_flight != id) return Effect::none();
    c.outbox_in_flight.reset();
    c.outbox_untried.erase(id);
    // The backend answered: what it refused says nothing of the copies behind it.
    c.outbox_failures = 0;
    const auto entry = std::ranges::find(c.outbox, id, &crypto::OutboxEntry::id);
    if (entry == c.outbox.end()) return outbox_flush(state);
    // Kept with the entry as the backend said it: the row says it again after a restart.
    entry->refusal = failure.message;
    // Its row says what the server said; a line that it is tried again would be untrue now.
    if (is_cause(c.chat_line, ChatCause::CopyNotTaken)) c.chat_line.reset();
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

Effect outbox_retry_copy(AppState& state, const std::string& id) {
    auto& c = state.conversations;
    const auto entry = std::ranges::find(c.outbox, id, &crypto::OutboxEntry::id);
    if (entry == c.outbox.end() || !entry->refusal) return Effect::none();
    entry->refusal.reset();
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

Effect outbox_remove(AppState& state, const std::string& id) {
    auto& c = state.conversations;
    const auto entry = std::ranges::find(c.outbox, id, &crypto::OutboxEntry::id);
    if (entry == c.outbox.end() || c.outbox_in_flight == id) return Effect::none();
    if (const auto live = state.peer.live_messages.find(entry->peer_user_id); live != state.peer.live_messages.end())
        std::erase_if(live->second, [&](const api::Message& m) { return m.copy_id == id; });
    c.outbox.erase(entry);
    c.outbox_untried.erase(id);
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

Effect outbox_unsealed(AppState& state, const std::string& id, crypto::SealFailure failure) {
    auto& c = state.conversations;
    if (c.outbox_in_flight != id) return Effect::none();
    if (!c.outbox_untried.erase(id)) return outbox_settled(state, id, false);
    c.outbox_in_flight.reset();
    const auto entry = std::ranges::find(c.outbox, id, &crypto::OutboxEntry::id);
    if (entry == c.outbox.end()) return outbox_flush(state);
    // The message itself went over the link: the line says that the server keeps no copy, and
    // why where the user can act on it; the words of the step that failed go to the log.
    log::line("Quorvane outbox: a history copy could not be sealed: " + failure.why);
    if (c.selected_conversation_id == entry->conversation_id) {
        using K = crypto::SealFailure::Kind;
        const ChatCause cause = failure.kind == K::PeerHasNoKey ? ChatCause::CopyPeerHasNoKey
                                : failure.kind == K::KeyChanged ? ChatCause::KeyChanged
                                                                : ChatCause::CopyNotSealed;
        c.chat_line = ChatLine{cause};
    }
    c.outbox.erase(entry);
    return Effect::batch({save_outbox(state), outbox_flush(state)});
}

Effect outbox_friends_read(AppState& state) {
    auto& c = state.conversations;
    if (c.outbox_in_flight && c.outbox_in_flight == c.outbox_key_asked) c.outbox_in_flight.reset();
    return outbox_flush(state);
}

Effect outbox_retry(AppState& state) {
    auto& c = state.conversations;
    if (!c.outbox_waiting) return Effect::none();
    c.outbox_waiting = false;
    return outbox_flush(state);
}

Effect outbox_flush(AppState& state) {
    auto& c = state.conversations;
    const auto& session = state.connection.session;
    if (c.outbox.empty() || c.outbox_in_flight || c.outbox_waiting || !session || !state.connection.client ||
        !state.crypto.vault_loaded)
        return Effect::none();
    if (!session->store_chat_history) {
        // The user keeps chats live only now: nothing is stored, and nothing waits.
        c.outbox.clear();
        c.outbox_untried.clear();
        return save_outbox(state);
    }
    // The copy is sealed for the peer's published key: it waits for the friends list, and a copy
    // for a friend not listed lets the others by.
    const auto& friends = state.friends.friends;
    // A refused copy waits for the user, and lets the others by too.
    const auto next = std::ranges::find_if(c.outbox, [&](const crypto::OutboxEntry& e) {
        return !e.refusal && std::ranges::find(friends, e.peer_user_id, &api::Friend::user_id) != friends.end();
    });
    if (next == c.outbox.end()) return Effect::none();
    const crypto::OutboxEntry& entry = *next;
    c.outbox_in_flight = entry.id;
    // A friend listed without a key may have published one since (at their first start): the
    // friends list, where the backend gives a friend's key, is read once before their copy is
    // sealed, or it is given up as live only.
    if (std::ranges::find(friends, entry.peer_user_id, &api::Friend::user_id)->public_key.empty() &&
        c.outbox_key_asked != entry.id) {
        c.outbox_key_asked = entry.id;
        ++state.friends.list_asks;
        return Effect::none();
    }
    // The copy says when it was written, so that one stored late (behind others, after a refusal,
    // at a later start) shows in its place on both sides. It carries the id of the message too,
    // so that a copy the backend stored before without a word shows once with this one.
    crypto::MessagePayload payload{.text = entry.text,
                                   .sent_at = entry.sent_at,
                                   .copy_id = entry.id,
                                   .seen_at = entry.seen_at,
                                   .seen_mark = entry.seen_mark};
    std::optional<api::FileUpload> upload;
    if (entry.attachment) {
        auto sealed = crypto::encrypt_attachment(*entry.attachment);
        payload.att_key = std::move(sealed.key);
        payload.att_nonce = std::move(sealed.nonce);
        upload = api::FileUpload{std::move(sealed.ciphertext), util::file_extension_for_mime(entry.attachment_mime, "attachment")};
    }
    return Effect::task(CryptoJob{job::SealDirectBody{state.local, direct_history_for(state, entry.conversation_id, entry.peer_user_id),
                                                      std::move(payload), std::nullopt, std::move(upload)}});
}

}  // namespace quorvane::update
