// The reducer's side of the live peer links: the per-peer state, the invite hand-over between the
// link, the backend and the invite watcher, and every event a link reports.
#include <algorithm>
#include <set>

#include "crypto/stores/trust_store.hpp"
#include "records/rules/presence.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/conversations.hpp"
#include "state/msg/peer.hpp"
#include "state/update/area.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/mentions.hpp"
#include "util/time_text.hpp"

namespace quorvane::update {

namespace {

// What a peer sends to clear the chat on both sides: the words framed by U+001E.
constexpr std::string_view clear_request = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";

const peer::PeerLinkHandle* handle_of(const AppState& state, std::string_view peer_id) {
    const auto& links = state.peer.peer_links;
    const auto it = links.find(peer_id);
    return it == links.end() ? nullptr : &it->second;
}

bool is_open(const AppState& state, std::string_view peer_id) {
    return state.conversations.selected_peer_user_id == peer_id;
}

std::string author_name(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    if (f == friends.end()) return "Peer";
    return f->nickname.empty() ? f->display_name : f->nickname;
}

api::Message received_message(const AppState& state, const std::string& peer_id, std::string id) {
    api::Message m;
    m.id = std::move(id);
    m.author_id = peer_id;
    m.author_name = author_name(state, peer_id);
    m.kind = "text";
    m.sent_at = util::now_millis();
    m.encrypted = true;
    return m;
}

std::size_t live_count(const AppState& state, std::string_view peer_id) {
    const auto it = state.peer.live_messages.find(peer_id);
    return it == state.peer.live_messages.end() ? 0 : it->second.size();
}

//! Seen at once while the window shows the conversation; otherwise a sound and a notification.
bool unseen(const AppState& state, std::string_view peer_id) {
    return !(state.window.window_visible && is_open(state, peer_id));
}

Effect text_received(AppState& state, const std::string& peer_id, std::string text) {
    if (text == clear_request) {
        // Only the peer's own conversation, and only while it is open: it cannot clear others.
        const auto& open = state.conversations.selected_conversation_id;
        if (!is_open(state, peer_id) || !open) return Effect::none();
        Effect forget = clear_local_chat(state, *open);
        state.set_toast("Peer cleared this chat");
        return forget;
    }
    auto m = received_message(state, peer_id,
                              "peer-in-" + std::to_string(util::now_millis()) + "-" + std::to_string(live_count(state, peer_id)));
    m.body = std::move(text);
    Effect effect = Effect::none();
    if (unseen(state, peer_id)) {
        if (mentions::match_mentioned_members(m.body, own_mention_names(state))) {
            effect = notify_effect(state, m.author_name + " mentioned you", mentions::flatten_newlines(m.body, 140));
        } else {
            effect = notify_effect(state, "Quorvane", "New message · " + m.author_name);
        }
    }
    state.peer.live_messages[peer_id].push_back(std::move(m));
    if (is_open(state, peer_id)) ++state.conversations.scroll_to_latest;
    return effect;
}

Effect photo_received(AppState& state, const std::string& peer_id, std::vector<std::uint8_t> bytes) {
    const std::string id = "peer-photo-" + std::to_string(util::now_millis()) + "-" + std::to_string(state.peer.peer_photo_seq++);
    auto m = received_message(state, peer_id, id);
    m.attachment_url = "vaultmedia:" + id;
    state.images.image_cache.insert_or_assign(m.attachment_url, share_bytes(std::move(bytes)));
    Effect effect = unseen(state, peer_id) ? notify_effect(state, "Quorvane", "New message · " + m.author_name) : Effect::none();
    state.peer.live_messages[peer_id].push_back(std::move(m));
    if (is_open(state, peer_id)) ++state.conversations.scroll_to_latest;
    return effect;
}

Effect publish_invite(AppState& state, const std::string& peer_id, peer::ev::InviteReady ready) {
    if (!can_call(state)) return Effect::none();
    const auto& conversations = state.conversations.conversations;
    const auto direct = std::ranges::find_if(conversations, [&](const api::Conversation& c) {
        return c.kind == "direct" && c.peer_user_id == peer_id;
    });
    if (direct == conversations.end()) {
        return emit_message(PeerMsg(msg::InvitePublished{peer_id, std::unexpected(std::string("no direct conversation yet"))}));
    }
    state.peer.peer_link_status[peer_id] = "Publishing invite…";
    const auto& conn = state.connection;
    auto call = job::session_call(ConversationTask::PublishInvite, conn.client, conn.session->token);
    job::with(call, "conversationId", direct->conversation_id);
    job::with(call, "invitePayload", std::move(ready.invite));
    job::with(call, "expiresAt", static_cast<double>(ready.expires_at_ms));
    call.target_id = peer_id;
    return Effect::task(ConversationJob{std::move(call)});
}

// Ends the link with the peer and says why in the header's status. The safety code and key id
// of an earlier session go too: "verifying" them now would vouch for a key nobody compared.
void refuse_link(AppState& state, const std::string& peer_id) {
    auto& p = state.peer;
    if (auto it = p.peer_links.find(peer_id); it != p.peer_links.end()) {
        peer::send_peer_command(it->second, peer::cmd::Shutdown{});
        p.peer_links.erase(it);
    }
    p.peer_emoji_fingerprint.erase(peer_id);
    p.peer_key_id.erase(peer_id);
    p.peer_link_up[peer_id] = false;
    p.peer_link_failed.insert(peer_id);
    p.peer_link_status[peer_id] = std::string(crypto::security_key_changed);
}

void connected(AppState& state, const std::string& peer_id, peer::ev::Connected c) {
    auto& p = state.peer;
    p.peer_key_state[peer_id] = peer_key_state_of(state.crypto.verified_peers, peer_id, c.peer_fingerprint);
    if (p.peer_key_state[peer_id].trust == crypto::PeerTrust::Changed) {
        // A link with another key than the verified one carries nothing.
        refuse_link(state, peer_id);
        if (is_open(state, peer_id)) state.conversations.chat_error = std::string(crypto::security_key_changed);
        return;
    }
    p.peer_link_up[peer_id] = true;
    p.peer_link_failed.erase(peer_id);
    p.peer_emoji_fingerprint[peer_id] = std::move(c.sas);
    p.peer_transport[peer_id] = std::move(c.mode);
    p.peer_key_id[peer_id] = std::move(c.peer_fingerprint);
    p.peer_link_status[peer_id] = "Secure channel ready";
    if (is_open(state, peer_id)) state.conversations.chat_error.reset();
}

Effect link_event(AppState& state, const std::string& peer_id, peer::PeerEvent event) {
    auto& p = state.peer;
    return std::visit(
        [&](auto& e) -> Effect {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, peer::ev::Status>) {
                p.peer_link_failed.erase(peer_id);
                p.peer_link_status[peer_id] = std::move(e.text);
            } else if constexpr (std::is_same_v<E, peer::ev::InviteReady>) {
                return publish_invite(state, peer_id, std::move(e));
            } else if constexpr (std::is_same_v<E, peer::ev::Connected>) {
                connected(state, peer_id, std::move(e));
            } else if constexpr (std::is_same_v<E, peer::ev::TextReceived>) {
                return text_received(state, peer_id, std::move(e.text));
            } else if constexpr (std::is_same_v<E, peer::ev::PhotoReceived>) {
                return photo_received(state, peer_id, std::move(e.data));
            } else if constexpr (std::is_same_v<E, peer::ev::Error>) {
                p.peer_link_up[peer_id] = false;
                p.peer_link_failed.insert(peer_id);
                p.peer_link_status[peer_id] = e.text;
                if (is_open(state, peer_id)) state.conversations.chat_error = std::move(e.text);
            } else {
                // A closed link never keeps an earlier status such as "Secure channel ready":
                // sending would then fail with that text. Only the error that ended it stays.
                p.peer_link_up[peer_id] = false;
                if (!p.peer_link_failed.contains(peer_id)) p.peer_link_status[peer_id] = "Secure channel closed";
                p.peer_links.erase(peer_id);
            }
            return Effect::none();
        },
        event);
}

}  // namespace

crypto::PeerStatus peer_key_state_of(const crypto::VerifiedPeerStore& store, std::string_view peer_id,
                                     std::string_view key_id) {
    return store.status(peer_id, key_id);
}

bool peer_key_changed(const AppState& state, std::string_view peer_id) {
    const auto& states = state.peer.peer_key_state;
    const auto it = states.find(peer_id);
    return it != states.end() && it->second.trust == crypto::PeerTrust::Changed;
}

void check_published_keys(AppState& state) {
    const auto& verified = state.crypto.verified_peers;
    auto& states = state.peer.peer_key_state;
    for (const auto& f : state.friends.friends) {
        const auto entry = verified.entries.find(f.user_id);
        if (entry == verified.entries.end()) continue;
        const crypto::PeerStatus published = verified.status(f.user_id, crypto::key_fingerprint(f.public_key));
        if (published.trust == crypto::PeerTrust::Changed) {
            states[f.user_id] = published;
            refuse_link(state, f.user_id);
        } else if (peer_key_changed(state, f.user_id)) {
            // The verified key is published again: the next link shows what it meets.
            states.erase(f.user_id);
            state.peer.peer_link_failed.erase(f.user_id);
            state.peer.peer_link_status.erase(f.user_id);
        }
    }
}

void deliver_peer_invite_to_link(AppState& state, const std::string& peer_id, std::string invite) {
    if (const auto* h = handle_of(state, peer_id)) {
        peer::send_peer_command(*h, peer::cmd::DeliverInvite{std::move(invite)});
        return;
    }
    state.conversations.pending_peer_invites.insert_or_assign(peer_id, std::move(invite));
}

void prune_peer_links(AppState& state) {
    auto& p = state.peer;
    std::set<std::string, std::less<>> keep;
    for (const auto& f : state.friends.friends)
        if (api::is_online(f)) keep.insert(f.user_id);
    std::set<std::string, std::less<>> candidates;
    for (const auto& [id, h] : p.peer_links) candidates.insert(id);
    for (const auto& [id, st] : p.peer_link_status) candidates.insert(id);
    for (const auto& [id, up] : p.peer_link_up) candidates.insert(id);
    for (const auto& id : candidates) {
        if (keep.contains(id)) continue;
        if (auto it = p.peer_links.find(id); it != p.peer_links.end()) {
            peer::send_peer_command(it->second, peer::cmd::Shutdown{});
            p.peer_links.erase(it);
        }
        p.peer_link_up.erase(id);
        p.peer_link_status.erase(id);
        p.peer_link_failed.erase(id);
        p.peer_emoji_fingerprint.erase(id);
        p.peer_transport.erase(id);
        p.peer_key_id.erase(id);
        p.peer_key_state.erase(id);
        p.live_messages.erase(id);
        p.pending_publish_results.erase(id);
        state.conversations.pending_peer_invites.erase(id);
    }
}

Effect reduce_peer(AppState& state, PeerMsg msg) {
    return std::visit(
        [&](auto& m) -> Effect {
            using M = std::decay_t<decltype(m)>;
            auto& p = state.peer;
            if constexpr (std::is_same_v<M, msg::PeerLinkStarted>) {
                auto& pending = state.conversations.pending_peer_invites;
                if (auto it = pending.find(m.peer_user_id); it != pending.end()) {
                    peer::send_peer_command(m.handle, peer::cmd::DeliverInvite{std::move(it->second)});
                    pending.erase(it);
                }
                if (auto it = p.pending_publish_results.find(m.peer_user_id); it != p.pending_publish_results.end()) {
                    if (it->second) peer::send_peer_command(m.handle, peer::cmd::InvitePublishFailed{*it->second});
                    else peer::send_peer_command(m.handle, peer::cmd::InvitePublished{});
                    p.pending_publish_results.erase(it);
                }
                p.peer_links.insert_or_assign(m.peer_user_id, std::move(m.handle));
                return Effect::none();
            } else if constexpr (std::is_same_v<M, msg::PeerLinkEvent>) {
                return link_event(state, m.peer_user_id, std::move(m.event));
            } else {
                const auto* h = handle_of(state, m.peer_user_id);
                if (m.result) {
                    p.peer_link_status[m.peer_user_id] = "Invite saved — waiting for peer…";
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublished{});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, std::nullopt);
                } else {
                    p.peer_link_status[m.peer_user_id] = "Invite publish failed: " + m.result.error();
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublishFailed{m.result.error()});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, m.result.error());
                }
                return Effect::none();
            }
        },
        msg);
}

}  // namespace quorvane::update
