// What a peer sends over its live link: a text (or its request to clear the chat) and a photo,
// kept as live messages of that peer until the stored history shows them.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "state/conversation_ops.hpp"
#include "state/msg/peer.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/page_contents.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/mentions.hpp"

namespace quorvane::update {

namespace {

// What a peer sends to clear the chat on both sides: the words framed by U+001E.
constexpr std::string_view peer_clear_request = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";

bool peer_chat_open(const AppState& state, std::string_view peer_id) {
    return state.conversations.selected_peer_user_id == peer_id;
}

std::string peer_author_name(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    if (f == friends.end()) return "Peer";
    return f->nickname.empty() ? f->display_name : f->nickname;
}

api::Message peer_received_message(const AppState& state, const std::string& peer_id, std::string id) {
    api::Message m;
    m.id = std::move(id);
    m.author_id = peer_id;
    m.author_name = peer_author_name(state, peer_id);
    m.kind = "text";
    m.sent_at = state.now.wall_ms;
    m.encrypted = true;
    m.sealed = true;
    return m;
}

std::size_t peer_live_count(const AppState& state, std::string_view peer_id) {
    const auto it = state.peer.live_messages.find(peer_id);
    return it == state.peer.live_messages.end() ? 0 : it->second.size();
}

//! Seen at once while the window shows the conversation; otherwise a sound and a notification.
//! An open conversation behind a server or the Friends page is not shown.
bool peer_unseen(const AppState& state, std::string_view peer_id) {
    const auto& open = state.conversations.selected_conversation_id;
    return !(state.window.window_visible && peer_chat_open(state, peer_id) && open &&
             conversation_on_screen(state, *open));
}

// The direct conversation with the peer, which a notification of its messages opens.
std::optional<std::string> peer_conversation(const AppState& state, std::string_view peer_id) {
    const auto& list = state.conversations.conversations;
    const auto it = std::ranges::find_if(list, [&](const api::Conversation& c) {
        return c.kind == "direct" && c.peer_user_id == peer_id;
    });
    if (it == list.end()) return std::nullopt;
    return it->conversation_id;
}

// The open conversation with the peer shows the message's stored copy already: its page told a
// mention in it, or the window showed it.
bool copy_came_first(const AppState& state, std::string_view peer_id, const api::Message& m) {
    return peer_chat_open(state, peer_id) &&
           std::ranges::any_of(state.conversations.messages, [&](const api::Message& stored) { return page_covers_live(stored, m); });
}

}  // namespace

Effect peer_text_received(AppState& state, const std::string& peer_id, std::string text) {
    // A key nobody accepted yet speaks for no one: nothing it sends shows as the friend's.
    if (peer_key_changed(state, peer_id)) return Effect::none();
    if (text == peer_clear_request) {
        // Only the peer's own conversation, and only while it is open: it cannot clear others.
        const auto& open = state.conversations.selected_conversation_id;
        if (!peer_chat_open(state, peer_id) || !open) return Effect::none();
        Effect forget = clear_local_chat(state, *open);
        state.set_toast(ToastCause::PeerClearedChat);
        return forget;
    }
    auto m = peer_received_message(state, peer_id,
                              "peer-in-" + std::to_string(state.now.wall_ms) + "-" + std::to_string(peer_live_count(state, peer_id)));
    m.body = std::move(text);
    Effect effect = Effect::none();
    if (peer_unseen(state, peer_id)) {
        if (mentions::match_mentioned_members(m.body, own_mention_names(state))) {
            if (!copy_came_first(state, peer_id, m))
                effect = notify_effect(state, m.author_name + " mentioned you", mentions::flatten_newlines(m.body, 140),
                                       peer_conversation(state, peer_id));
        } else {
            effect = notify_effect(state, "Quorvane", "New message · " + m.author_name, peer_conversation(state, peer_id));
        }
    }
    state.peer.live_messages[peer_id].push_back(std::move(m));
    if (peer_chat_open(state, peer_id)) ++state.conversations.scroll_to_latest;
    return effect;
}

Effect peer_photo_received(AppState& state, const std::string& peer_id, std::vector<std::uint8_t> bytes,
                           const std::string& content_type) {
    if (peer_key_changed(state, peer_id)) return Effect::none();
    const std::string id = "peer-photo-" + std::to_string(state.now.wall_ms) + "-" + std::to_string(state.peer.peer_photo_seq++);
    auto m = peer_received_message(state, peer_id, id);
    // A voice note travels as a photo of its own type, without the marker text a stored one has.
    if (content_type == voice_note_mime) m.body = voice_note_marker;
    m.attachment_url = "vaultmedia:" + id;
    state.images.image_cache.insert_or_assign(m.attachment_url, share_bytes(std::move(bytes)));
    Effect effect = peer_unseen(state, peer_id)
                        ? notify_effect(state, "Quorvane", "New message · " + m.author_name, peer_conversation(state, peer_id))
                        : Effect::none();
    state.peer.live_messages[peer_id].push_back(std::move(m));
    if (peer_chat_open(state, peer_id)) ++state.conversations.scroll_to_latest;
    return effect;
}

}  // namespace quorvane::update
