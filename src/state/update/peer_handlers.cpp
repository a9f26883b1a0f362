// The live links' upkeep: the trust check of a peer's key, the published keys after a friends
// delivery, a link's invite published on the backend and a loaded invite handed to its link, the
// links of users who are no longer online friends.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "crypto/stores/trust_store.hpp"
#include "records/rules/presence.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/conversations.hpp"
#include "state/rules/presence_clock.hpp"
#include "state/msg/peer.hpp"
#include "state/update/area.hpp"
#include "state/update/peer_handlers.hpp"

namespace quorvane::update {

namespace {

const peer::PeerLinkHandle* running_link(const AppState& state, std::string_view peer_id) {
    const auto& links = state.peer.peer_links;
    const auto it = links.find(peer_id);
    return it == links.end() ? nullptr : &it->second;
}

// The peer's link ends, and what its session showed (the code, the key id) goes with it.
void end_link(AppState& state, const std::string& peer_id) {
    auto& p = state.peer;
    if (auto it = p.peer_links.find(peer_id); it != p.peer_links.end()) {
        peer::send_peer_command(it->second, peer::cmd::Shutdown{});
        p.peer_links.erase(it);
    }
    p.invites_awaiting_chat.erase(peer_id);
    p.peer_emoji_fingerprint.erase(peer_id);
    p.peer_key_id.erase(peer_id);
    p.peer_link_up[peer_id] = false;
}

// As `end_link`, and nothing the ended link said stays: the next link says its own.
void end_link_afresh(AppState& state, const std::string& peer_id) {
    end_link(state, peer_id);
    auto& p = state.peer;
    p.peer_transport.erase(peer_id);
    p.peer_link_said.erase(peer_id);
    if (p.comparing_code && p.comparing_code->peer_user_id == peer_id) p.comparing_code.reset();
}

}  // namespace

void refuse_link(AppState& state, const std::string& peer_id) {
    end_link(state, peer_id);
    auto& said = state.peer.peer_link_said[peer_id];
    said.kind = LinkSaid::Kind::Step;
    said.failed = peer::LinkFault{peer::LinkFailure::KeyChanged};
}

crypto::PeerStatus peer_key_state_of(const crypto::VerifiedPeerStore& store, std::string_view peer_id,
                                     std::string_view key_id) {
    return store.status(peer_id, key_id);
}

bool key_under_review(const AppState& state, std::string_view peer_id) {
    return state.peer.key_review.contains(peer_id);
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
            // A link the user opened to compare the new key stays for that comparison.
            if (!key_under_review(state, f.user_id)) refuse_link(state, f.user_id);
        } else if (peer_key_changed(state, f.user_id)) {
            // The verified key is published again: the next link shows what it meets.
            states.erase(f.user_id);
            state.peer.peer_link_said.erase(f.user_id);
        }
    }
}

namespace {

// The link is up with the peer's key `public_key` (one started before the key was known
// accepted the one it met).
bool linked_with(const AppState& state, const std::string& peer_id, const std::string& public_key) {
    const auto& p = state.peer;
    const auto up = p.peer_link_up.find(peer_id);
    const auto id = p.peer_key_id.find(peer_id);
    return up != p.peer_link_up.end() && up->second && id != p.peer_key_id.end() &&
           id->second == crypto::key_fingerprint(public_key);
}

}  // namespace

void follow_published_keys(AppState& state, const std::vector<api::Friend>& before) {
    auto& news = state.peer.key_news;
    for (const auto& f : state.friends.friends) {
        const auto was = std::ranges::find(before, f.user_id, &api::Friend::user_id);
        if (was == before.end() || was->public_key == f.public_key) continue;
        // Every group key held is sealed for the new key at once, a first one included: the
        // holder's own pass may have run before the friend published it.
        ++state.crypto.member_key_turns;
        // A link started before the friend's key was known takes the key it meets, as before:
        // only a key that replaces another one starts the link again.
        if (was->public_key.empty()) continue;
        if (!linked_with(state, f.user_id, f.public_key)) {
            end_link_afresh(state, f.user_id);
            ++state.peer.key_turns[f.user_id];
        }
        // A verified friend's key is checked against the verified one (check_published_keys).
        if (state.crypto.verified_peers.entries.contains(f.user_id) || was->public_key.empty()) continue;
        const auto known = news.find(f.user_id);
        if (known == news.end()) news.emplace(f.user_id, was->public_key);
        else if (known->second == f.public_key) news.erase(known);
    }
}

Effect own_published_key_seen(AppState& state, const std::string& published) {
    auto& c = state.crypto;
    if (!c.own_public_key || !c.key_published || published.empty()) return Effect::none();
    if (published == *c.own_public_key) {
        c.key_doubted = false;
        c.key_elsewhere = false;
        c.key_doubted_at.reset();
        return Effect::none();
    }
    if (c.key_elsewhere) return Effect::none();
    if (!c.key_doubted) {
        c.key_doubted = true;
        c.key_doubted_at = state.now.wall_ms;
        ++c.own_key_asks;
        return Effect::none();
    }
    c.key_elsewhere = true;
    // The group keys this computer holds go to the other computer's key too.
    ++c.member_key_turns;
    // No friend takes this computer's key any more: its links would only wait, and their
    // invites would take the other computer's place on the backend.
    const auto& p = state.peer;
    std::set<std::string, std::less<>> peers;
    for (const auto& [id, handle] : p.peer_links) peers.insert(id);
    for (const auto& [id, up] : p.peer_link_up) peers.insert(id);
    for (const auto& id : peers) end_link_afresh(state, id);
    // Kept beside the key, so that what was sealed for the other computer says so after a restart.
    return note_own_key(state, crypto::KeyNote{crypto::KeyNote::Kind::Elsewhere, c.key_doubted_at.value_or(state.now.wall_ms)});
}

namespace {

const api::Conversation* direct_conversation(const AppState& state, std::string_view peer_id) {
    const auto& conversations = state.conversations.conversations;
    const auto direct = std::ranges::find_if(conversations, [&](const api::Conversation& c) {
        return c.kind == "direct" && c.peer_user_id == peer_id;
    });
    return direct == conversations.end() ? nullptr : &*direct;
}
}  // namespace

Effect publish_peer_invite(AppState& state, const std::string& peer_id, peer::ev::InviteReady ready) {
    if (!can_call(state)) return Effect::none();
    auto& said = state.peer.peer_link_said[peer_id];
    said.kind = LinkSaid::Kind::Step;
    said.step = peer::ev::Status{peer::LinkStep::Offering};
    said.failed.reset();
    const api::Conversation* direct = direct_conversation(state, peer_id);
    if (!direct) {
        // A chat opened a moment ago reaches the conversation list soon after its link starts.
        state.peer.invites_awaiting_chat.insert_or_assign(peer_id, std::move(ready));
        return Effect::none();
    }
    const auto& conn = state.connection;
    auto call = job::session_call(ConversationTask::PublishInvite, conn.client, conn.session->token);
    job::with(call, "conversationId", direct->conversation_id);
    job::with(call, "invitePayload", std::move(ready.invite));
    job::with(call, "expiresAt", static_cast<double>(ready.expires_at_ms));
    call.target_id = peer_id;
    return Effect::task(ConversationJob{std::move(call)});
}

Effect publish_invites_awaiting_chat(AppState& state) {
    auto& waiting = state.peer.invites_awaiting_chat;
    if (waiting.empty()) return Effect::none();
    std::vector<Effect> effects;
    const std::int64_t now = state.now.wall_ms;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (!direct_conversation(state, it->first)) {
            ++it;
            continue;
        }
        const std::string peer_id = it->first;
        peer::ev::InviteReady ready = std::move(it->second);
        it = waiting.erase(it);
        if (ready.expires_at_ms <= static_cast<std::uint64_t>(std::max<std::int64_t>(now, 0))) {
            effects.push_back(emit_message(PeerMsg(msg::InvitePublished{
                peer_id, std::unexpected(peer::LinkFault{peer::LinkFailure::OfferUnreadable,
                                                         "the offer expired before this chat reached the server"})})));
            continue;
        }
        if (Effect e = publish_peer_invite(state, peer_id, std::move(ready)); !e.is_none()) effects.push_back(std::move(e));
    }
    if (effects.empty()) return Effect::none();
    if (effects.size() == 1) return std::move(effects.front());
    return Effect::batch(std::move(effects));
}

void deliver_peer_invite_to_link(AppState& state, const std::string& peer_id, std::string invite) {
    if (const auto* h = running_link(state, peer_id)) {
        peer::send_peer_command(*h, peer::cmd::DeliverInvite{std::move(invite)});
        return;
    }
    state.conversations.pending_peer_invites.insert_or_assign(peer_id, std::move(invite));
}

void prune_peer_links(AppState& state) {
    auto& p = state.peer;
    std::set<std::string, std::less<>> keep;
    const std::int64_t presence_at = presence_now(state);
    for (const auto& f : state.friends.friends)
        if (api::is_online(f, presence_at)) keep.insert(f.user_id);
    // A link that is up stays whatever the friend's presence shows (Invisible, a hidden status).
    for (const auto& [id, up] : p.peer_link_up)
        if (up) keep.insert(id);
    // The open direct conversation's peer keeps its link, online or not, as the links wanted do:
    // ended here, it would start again at once and its old link's end would be read as the new one's.
    const auto& c = state.conversations;
    if (c.selected_conversation_kind == "direct" && c.selected_peer_user_id) keep.insert(*c.selected_peer_user_id);
    std::set<std::string, std::less<>> candidates;
    for (const auto& [id, h] : p.peer_links) candidates.insert(id);
    for (const auto& [id, said] : p.peer_link_said) candidates.insert(id);
    for (const auto& [id, up] : p.peer_link_up) candidates.insert(id);
    for (const auto& id : candidates) {
        if (keep.contains(id)) continue;
        if (auto it = p.peer_links.find(id); it != p.peer_links.end()) {
            peer::send_peer_command(it->second, peer::cmd::Shutdown{});
            p.peer_links.erase(it);
        }
        p.peer_link_up.erase(id);
        p.peer_link_said.erase(id);
        p.peer_emoji_fingerprint.erase(id);
        p.peer_transport.erase(id);
        p.peer_key_id.erase(id);
        p.peer_key_state.erase(id);
        p.live_messages.erase(id);
        p.pending_publish_results.erase(id);
        p.invites_awaiting_chat.erase(id);
        state.conversations.pending_peer_invites.erase(id);
    }
}

}  // namespace quorvane::update
