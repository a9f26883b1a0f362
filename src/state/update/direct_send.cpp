// A direct message: it goes over the live peer link (the link checks come first), shows as a
// live echo until the stored history has it, and leaves an encrypted history copy.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crypto/attachment.hpp"
#include "crypto/history.hpp"
#include "records/rules/presence.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/rules/presence_clock.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/outbox.hpp"
#include "state/update/peer_handlers.hpp"
#include "state/update/written_order.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

// The local copy of a message sent over the link, shown until the stored history has it; it
// carries the id of its outbox entry (`copy_id`), whose mark its row shows while it waits there.
void append_live_echo(AppState& state, const std::string& peer_id, std::string body,
                      std::optional<std::vector<std::uint8_t>> attachment, std::int64_t sent_at,
                      std::optional<std::string> copy_id = std::nullopt) {
    auto& live = state.peer.live_messages[peer_id];
    const auto& session = *state.connection.session;
    api::Message m;
    m.id = "peer-out-" + std::to_string(state.now.wall_ms) + "-" + std::to_string(live.size());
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
    m.sent_at = sent_at;
    m.encrypted = true;
    m.sealed = true;
    m.copy_id = std::move(copy_id);
    // In its place by its time: an entry read from the outbox may be older than what came live.
    const auto at = std::ranges::upper_bound(live, m.sent_at, {}, &api::Message::sent_at);
    live.insert(at, std::move(m));
    ++state.conversations.scroll_to_latest;
}

// The echoes of one message: a photo or voice note first, then its caption.
void append_echoes(AppState& state, const std::string& peer_id, const std::string& text,
                   const std::vector<std::uint8_t>* attachment, const std::string& mime, std::int64_t sent_at,
                   const std::optional<std::string>& copy_id) {
    // The echo of a voice note carries the marker, so it shows as a voice note too.
    const bool voice = attachment && mime == voice_note_mime;
    if (attachment)
        append_live_echo(state, peer_id, voice ? std::string(voice_note_marker) : std::string(), *attachment, sent_at, copy_id);
    // A caption travels too, after its photo; a voice note's marker stands for no typed text.
    if (!text.empty() && !(attachment && text == voice_note_marker))
        append_live_echo(state, peer_id, text, std::nullopt, sent_at, copy_id);
}

}  // namespace

Effect submit_direct(AppState& state, const std::string& text) {
    auto& c = state.conversations;
    const auto& p = state.peer;
    if (!c.selected_peer_user_id) {
        c.chat_line = ChatLine{ChatCause::LinkNotRunning};
        return Effect::none();
    }
    const std::string peer_id = *c.selected_peer_user_id;
    if (peer_key_changed(state, peer_id)) {
        c.chat_line = ChatLine{ChatCause::KeyChanged};
        return Effect::none();
    }
    if (const auto up = p.peer_link_up.find(peer_id); up == p.peer_link_up.end() || !up->second) {
        // The text stays in the composer; the line says why it did not go.
        const auto* away = api::offline_friend(std::span<const api::Friend>(state.friends.friends), peer_id, presence_now(state));
        c.chat_line = away ? ChatLine{ChatCause::PeerOffline, away->nickname.empty() ? away->display_name : away->nickname}
                           : ChatLine{ChatCause::LinkNotReady, peer_id};
        return Effect::none();
    }
    const auto handle = p.peer_links.find(peer_id);
    if (handle == p.peer_links.end()) {
        c.chat_line = ChatLine{ChatCause::LinkNotRunning};
        return Effect::none();
    }
    if ((!text.empty() || c.composer_attachment) && outbox_full(state, text, c.composer_attachment)) {
        c.chat_line = ChatLine{ChatCause::OutboxFull};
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
    c.chat_line.reset();
    if (attachment) peer::send_peer_command(handle->second, peer::cmd::SendPhoto{attachment->bytes, attachment->mime, 0, 0});
    if (!text.empty() && !(attachment && text == voice_note_marker))
        peer::send_peer_command(handle->second, peer::cmd::SendText{text});
    const auto& outbox = c.outbox;
    const std::size_t waiting = outbox.size();
    Effect copy = history_copy_effect(state, text, attachment);
    std::optional<std::string> copy_id;
    if (outbox.size() > waiting) copy_id = outbox.back().id;
    append_echoes(state, peer_id, text, attachment ? &attachment->bytes : nullptr, attachment ? attachment->mime : std::string(),
                  state.now.wall_ms, copy_id);
    return copy;
}

void show_outbox_entries(AppState& state, std::span<const crypto::OutboxEntry> entries) {
    if (!state.connection.session) return;
    for (const auto& e : entries)
        append_echoes(state, e.peer_user_id, e.text, e.attachment.get(), e.attachment_mime, e.sent_at, e.id);
}

Effect history_copy_effect(AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment) {
    auto& c = state.conversations;
    const auto& session = state.connection.session;
    if (!session || !session->store_chat_history || !c.conversation_store) return Effect::none();
    if (!c.selected_conversation_id || !c.selected_peer_user_id || !state.connection.client) return Effect::none();
    if (c.selected_conversation_kind != "direct") return Effect::none();
    const auto now = state.now.wall_ms;
    std::string id = crypto::new_copy_id(now, c.outbox.size(), text);
    // Every copy says which of the peer's messages its writer had seen last, stored or live: a
    // copy of the peer's stored late is shown above this one only when it is that message.
    std::span<const api::Message> live;
    if (const auto it = state.peer.live_messages.find(*c.selected_peer_user_id); it != state.peer.live_messages.end())
        live = it->second;
    auto seen_mark = last_seen_mark(c.messages, live, *c.selected_peer_user_id);
    // What the sender had seen is what the conversation showed of the stored history (none yet: 0).
    std::int64_t seen_at = 0;
    for (const auto& m : c.messages) seen_at = std::max(seen_at, stored_time(m));
    // The copy goes behind those waiting in the outbox, one at a time; the composer is free meanwhile.
    return outbox_add(state, std::move(id), text, now, attachment, seen_at, std::move(seen_mark));
}

}  // namespace quorvane::update
