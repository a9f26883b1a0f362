// The reducer's side of the live peer links: the per-peer state, the invite hand-over between the
// link, the backend and the invite watcher, and every event a link reports. What a peer sends
// over its link is peer_messages.cpp.
#include <algorithm>
#include <array>

#include "crypto/stores/trust_store.hpp"
#include "state/msg/peer.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

const peer::PeerLinkHandle* handle_of(const AppState& state, std::string_view peer_id) {
    const auto& links = state.peer.peer_links;
    const auto it = links.find(peer_id);
    return it == links.end() ? nullptr : &it->second;
}

bool is_open(const AppState& state, std::string_view peer_id) {
    return state.conversations.selected_peer_user_id == peer_id;
}

void connected(AppState& state, const std::string& peer_id, peer::ev::Connected c) {
    auto& p = state.peer;
    p.peer_key_state[peer_id] = peer_key_state_of(state.crypto.verified_peers, peer_id, c.peer_fingerprint);
    if (p.peer_key_state[peer_id].trust == crypto::PeerTrust::Changed) {
        if (!key_under_review(state, peer_id)) {
            // A link with another key than the verified one carries nothing.
            refuse_link(state, peer_id);
            if (is_open(state, peer_id)) state.conversations.chat_line = ChatLine{ChatCause::KeyChanged};
            return;
        }
        // The user asked to compare the new key: the link shows its code and stays down for
        // sending until they accept the key.
        p.peer_emoji_fingerprint[peer_id] = c.sas;
        p.peer_transport[peer_id] = std::move(c.mode);
        p.peer_key_id[peer_id] = std::move(c.peer_fingerprint);
        p.peer_link_said[peer_id] = LinkSaid{LinkSaid::Kind::KeyReview};
        if (is_open(state, peer_id)) p.comparing_code = PeerLinksState::CodeComparison{peer_id, std::move(c.sas)};
        return;
    }
    p.peer_link_up[peer_id] = true;
    p.peer_emoji_fingerprint[peer_id] = std::move(c.sas);
    p.peer_transport[peer_id] = std::move(c.mode);
    p.peer_key_id[peer_id] = std::move(c.peer_fingerprint);
    p.peer_link_said[peer_id] = LinkSaid{LinkSaid::Kind::Ready};
    // A call's end stays: it is news of the call, not of the link.
    auto& line = state.conversations.chat_line;
    if (is_open(state, peer_id) && !is_cause(line, ChatCause::CallEnded)) line.reset();
    clear_stale_end_line(state);
}

// The link's line, in the header and, for the open conversation, above the composer.
void show_link_line(AppState& state, const std::string& peer_id) {
    if (is_open(state, peer_id)) state.conversations.chat_line = ChatLine{ChatCause::LinkLine, peer_id};
}

// Whether the backend reports the friend offline; one it does not list is not known to be.
bool friend_reported_offline(const AppState& state, const std::string& peer_id) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    return f != friends.end() && reported_offline(*f);
}

Effect link_event(AppState& state, const std::string& peer_id, peer::PeerEvent event) {
    auto& p = state.peer;
    return std::visit(
        [&](auto& e) -> Effect {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, peer::ev::Status>) {
                auto& said = p.peer_link_said[peer_id];
                said.kind = LinkSaid::Kind::Step;
                said.step = std::move(e);
                said.failed.reset();
            } else if constexpr (std::is_same_v<E, peer::ev::InviteReady>) {
                return publish_peer_invite(state, peer_id, std::move(e));
            } else if constexpr (std::is_same_v<E, peer::ev::Connected>) {
                connected(state, peer_id, std::move(e));
            } else if constexpr (std::is_same_v<E, peer::ev::TextReceived>) {
                return peer_text_received(state, peer_id, std::move(e.text));
            } else if constexpr (std::is_same_v<E, peer::ev::PhotoReceived>) {
                return peer_photo_received(state, peer_id, std::move(e.data), e.content_type);
            } else if constexpr (std::is_same_v<E, peer::ev::Error>) {
                p.peer_link_up[peer_id] = false;
                log::line("Quorvane live link: " + e.fault.detail);
                auto& said = p.peer_link_said[peer_id];
                said.kind = LinkSaid::Kind::Step;
                // The session's end alone does not say who went: the backend's presence does.
                if (e.fault.failure == peer::LinkFailure::SessionEnded) said.session_lost = true;
                said.failed = std::move(e.fault);
                show_link_line(state, peer_id);
                if (said.session_lost && friend_reported_offline(state, peer_id)) return peer_went_offline(state, peer_id);
            } else {
                // A closed link never keeps an earlier status such as "Secure channel ready":
                // sending would then fail with that text. Only the error that ended it stays.
                p.peer_link_up[peer_id] = false;
                auto& said = p.peer_link_said[peer_id];
                if (!said.failed) said.kind = LinkSaid::Kind::Closed;
                p.peer_links.erase(peer_id);
                p.invites_awaiting_chat.erase(peer_id);
            }
            return Effect::none();
        },
        event);
}

}  // namespace

Effect peer_went_offline(AppState& state, const std::string& peer_id) {
    // Only a link whose session ended says it, also while the link started again waits for the
    // peer; one still up carries on.
    auto& p = state.peer;
    const auto up = p.peer_link_up.find(peer_id);
    const bool link_up = up != p.peer_link_up.end() && up->second;
    if (auto said = p.peer_link_said.find(peer_id); said != p.peer_link_said.end() && !link_up && said->second.session_lost) {
        said->second.peer_left = true;
        show_link_line(state, peer_id);
    }
    return end_call_with_gone_peer(state, peer_id);
}

Effect reduce_peer(AppState& state, PeerMsg msg) {
    return std::visit(
        [&](auto& m) -> Effect {
            using M = std::decay_t<decltype(m)>;
            auto& p = state.peer;
            if constexpr (std::is_same_v<M, msg::PeerLinkStarted>) {
                // A waiting invite was an earlier link's: this one makes its own.
                p.invites_awaiting_chat.erase(m.peer_user_id);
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
                p.link_started_at.insert_or_assign(m.peer_user_id, state.now.mono);
                return Effect::none();
            } else if constexpr (std::is_same_v<M, msg::PeerLinkEvent>) {
                return link_event(state, m.peer_user_id, std::move(m.event));
            } else {
                const auto* h = handle_of(state, m.peer_user_id);
                auto& said = p.peer_link_said[m.peer_user_id];
                said.kind = LinkSaid::Kind::Step;
                said.failed.reset();
                if (m.result) {
                    said.step = peer::ev::Status{peer::LinkStep::Waiting};
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublished{});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, std::nullopt);
                } else {
                    said.step = peer::ev::Status{peer::LinkStep::OfferFailed, 0, 0, m.result.error()};
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublishFailed{m.result.error()});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, m.result.error());
                }
                return Effect::none();
            }
        },
        msg);
}

}  // namespace quorvane::update
