#include "state/update/outbox.hpp"

#include <algorithm>
#include <utility>

#include "crypto/attachment.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/update/area.hpp"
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
    c.outbox_in_flight = std::move(id);
    c.outbox_resending = false;
    return save_outbox(state);
}

Effect outbox_settled(AppState& state, bool stored) {
    auto& c = state.conversations;
    const auto id = std::exchange(c.outbox_in_flight, std::nullopt);
    if (!id) return Effect::none();
    const bool resent = std::exchange(c.outbox_resending, false);
    if (!stored && resent) return Effect::none();  // tried again at the next start
    std::erase_if(c.outbox, [&](const crypto::OutboxEntry& e) { return e.id == *id; });
    Effect saving = save_outbox(state);
    if (!resent) return saving;
    return Effect::batch({std::move(saving), outbox_flush(state)});
}

Effect outbox_flush(AppState& state) {
    auto& c = state.conversations;
    const auto& session = state.connection.session;
    if (c.outbox.empty() || c.sending || c.outbox_in_flight || !session || !state.connection.client ||
        !state.crypto.vault_loaded)
        return Effect::none();
    const crypto::OutboxEntry entry = c.outbox.front();
    // The copy is sealed for the peer's published key: it waits for the friends list.
    const auto& friends = state.friends.friends;
    if (std::ranges::find(friends, entry.peer_user_id, &api::Friend::user_id) == friends.end()) return Effect::none();
    if (!session->store_chat_history) {
        // The user keeps chats live only now: nothing is stored, and nothing waits.
        c.outbox.clear();
        return save_outbox(state);
    }
    c.sending = true;
    c.outbox_in_flight = entry.id;
    c.outbox_resending = true;
    // Stored this late, the copy says when it was written, so that both sides show it in its place.
    // It carries the id of the first copy too, so that a copy the backend stored before the
    // stop shows once with this one.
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
