// Clearing a whole chat: here and on the backend, the peer's copy over the live link, and the
// local files, caches and live messages of that chat alone.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/peer_handlers.hpp"

namespace quorvane::update {

namespace {

// What a peer is sent to clear its copy too: the words framed by U+001E.
constexpr std::string_view chat_clear_request = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";

// The media of these messages that exist only on this machine.
void drop_local_media(ImageState& images, const std::vector<api::Message>& messages) {
    for (const auto& m : messages) {
        if (!m.attachment_url.starts_with(local_media_prefix)) continue;
        images.image_cache.erase(m.attachment_url);
        images.failed_image_urls.erase(m.attachment_url);
    }
}

}  // namespace

Effect clear_chat(AppState& state) {
    auto& c = state.conversations;
    const auto& kind = c.selected_conversation_kind;
    if (kind == "voice" || kind == "channel") {
        c.clear_chat_confirm = false;
        state.set_toast(ToastCause::ChannelsNotWiped);
        return Effect::none();
    }
    if (!can_call(state) || !c.selected_conversation_id || c.clearing_chat) return Effect::none();
    c.clear_chat_confirm = false;
    c.clearing_chat = true;
    c.chat_line.reset();
    const std::string conversation_id = *c.selected_conversation_id;
    // The peer clears its own copy when the live link carries the request; a link that is down
    // or whose key shows as changed is not told.
    if (kind == "direct" && c.selected_peer_user_id) {
        const std::string& peer = *c.selected_peer_user_id;
        const auto& p = state.peer;
        const auto up = p.peer_link_up.find(peer);
        const auto handle = p.peer_links.find(peer);
        if (up != p.peer_link_up.end() && up->second && handle != p.peer_links.end() && !peer_key_changed(state, peer))
            peer::send_peer_command(handle->second, peer::cmd::SendText{std::string(chat_clear_request)});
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
        if (c.selected_conversation_id == m.conversation_id) c.chat_line = ChatLine{ChatCause::ClearHistoryFailed, m.result.error()};
        state.set_toast(ToastCause::LocalCachesCleared);
        return Effect::none();
    }
    // What reached the cleared chat meanwhile goes too; whatever the user opened since stays.
    Effect forget = clear_local_chat(state, m.conversation_id);
    state.set_toast(said_toast(ToastCause::ChatCleared, std::move(*m.result)));
    return forget;
}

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
    forget_older_pages(c);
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

}  // namespace quorvane::update
