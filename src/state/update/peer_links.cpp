// The reducer's side of the live peer links: the per-peer state, the invite hand-over between the
// link, the backend and the invite watcher, and every event a link reports. What a peer sends
// over its link is peer_messages.cpp.
#include <algorithm>
#include <array>

#include "crypto/stores/trust_store.hpp"
#include "net/peer/relay_notice.hpp"
#include "records/value/convex_parse.hpp"
#include "state/msg/peer.hpp"
#include "state/update/area.hpp"
#include "state/update/call_area.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

constexpr std::string_view setup_failed = peer::link_setup_failed;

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
        p.peer_link_failed.erase(peer_id);
        p.peer_emoji_fingerprint[peer_id] = c.sas;
        p.peer_transport[peer_id] = std::move(c.mode);
        p.peer_key_id[peer_id] = std::move(c.peer_fingerprint);
        p.peer_link_status[peer_id] = "New key: compare the safety code";
        if (is_open(state, peer_id)) p.comparing_code = PeerLinksState::CodeComparison{peer_id, std::move(c.sas)};
        return;
    }
    p.peer_link_up[peer_id] = true;
    p.peer_link_failed.erase(peer_id);
    p.peer_emoji_fingerprint[peer_id] = std::move(c.sas);
    p.peer_transport[peer_id] = std::move(c.mode);
    p.peer_key_id[peer_id] = std::move(c.peer_fingerprint);
    p.peer_link_status[peer_id] = "Secure channel ready";
    if (is_open(state, peer_id)) state.conversations.chat_line.reset();
}

// "{name} went offline": the peer's name as the friends list or their direct conversation has it.
std::string gone_text(const AppState& state, const std::string& peer_id) {
    const auto& friends = state.friends.friends;
    std::string name;
    if (auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id); f != friends.end()) name = f->display_name;
    if (name.empty()) {
        for (const auto& c : state.conversations.conversations)
            if (c.kind == "direct" && c.peer_user_id && *c.peer_user_id == peer_id) name = c.title;
    }
    return (name.empty() ? std::string("The other side") : name) + " went offline";
}

// The transport's own words ("io error: …", "identity error: …") become the plain texts the
// link says elsewhere, and go whole to the log. A request to the backend that did not go is the
// server's trouble, not the link's.
std::string plain_link_text(std::string text) {
    struct Plain {
        std::string_view prefix;
        std::string_view text;
    };
    static constexpr std::string_view unreadable = "The other side's offer could not be read";
    static constexpr std::string_view offer_failed = "Could not offer the link: ";
    if (text.starts_with(offer_failed) && convex_parse::names_a_transport_failure(text)) {
        log::line("Quorvane live link: " + text);
        return std::string(reconnecting_to_server);
    }
    static constexpr std::array<Plain, 19> transport{{
        {"identity error: ", crypto::security_key_changed},
        {"invalid invite: ", unreadable},
        {"invite expired at unix ", unreadable},
        {"invalid credentials: ", setup_failed},
        {"io error: ", setup_failed},
        {"crypto error: ", setup_failed},
        {"framing error: ", setup_failed},
        {"session error: ", setup_failed},
        {"timeout: ", setup_failed},
        {"connection failed: ", setup_failed},
        {"relay error: ", setup_failed},
        {"protocol error: ", setup_failed},
        {"request failed: ", reconnecting_to_server},
        {"read failed: ", reconnecting_to_server},
        {"session closed: ", reconnecting_to_server},
        {"keepalive: ", reconnecting_to_server},
        {"send: ", reconnecting_to_server},
        {"photo: ", reconnecting_to_server},
        {"photo recv: ", setup_failed},
    }};
    const auto found = std::ranges::find_if(transport, [&](const Plain& p) { return text.starts_with(p.prefix); });
    if (found == transport.end()) return text;
    log::line("Quorvane live link: " + text);
    if (found->text != reconnecting_to_server && peer::is_relay_drop_error(text)) return peer::describe_relay_error(text);
    return std::string(found->text);
}

// The link's line, in the header and, for the open conversation, above the composer.
void show_link_line(AppState& state, const std::string& peer_id, std::string text) {
    state.peer.peer_link_status[peer_id] = text;
    if (is_open(state, peer_id)) state.conversations.chat_line = ChatLine{ChatCause::LinkLine, std::move(text)};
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
                p.peer_link_failed.erase(peer_id);
                p.peer_link_status[peer_id] = plain_link_text(std::move(e.text));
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
                p.peer_link_failed.insert(peer_id);
                // The session's end alone does not say who went: until the backend reports the
                // peer offline, the line is the server's.
                if (e.session_ended) {
                    log::line("Quorvane live link: " + e.text);
                    show_link_line(state, peer_id, std::string(reconnecting_to_server));
                    if (friend_reported_offline(state, peer_id)) return peer_went_offline(state, peer_id);
                } else {
                    show_link_line(state, peer_id, plain_link_text(std::move(e.text)));
                }
            } else {
                // A closed link never keeps an earlier status such as "Secure channel ready":
                // sending would then fail with that text. Only the error that ended it stays.
                p.peer_link_up[peer_id] = false;
                if (!p.peer_link_failed.contains(peer_id)) p.peer_link_status[peer_id] = "Secure channel closed";
                p.peer_links.erase(peer_id);
                p.invites_awaiting_chat.erase(peer_id);
            }
            return Effect::none();
        },
        event);
}

}  // namespace

Effect peer_went_offline(AppState& state, const std::string& peer_id) {
    std::string text = gone_text(state, peer_id);
    // Only a link that ended waiting for this word says it, also while the link started again
    // waits for the peer under the server's line; one still up carries on.
    const auto& p = state.peer;
    const auto up = p.peer_link_up.find(peer_id);
    const auto status = p.peer_link_status.find(peer_id);
    const bool ended_waiting =
        (status != p.peer_link_status.end() && status->second == reconnecting_to_server && p.peer_link_failed.contains(peer_id)) ||
        (is_open(state, peer_id) && state.conversations.chat_line ==
                                         ChatLine{ChatCause::LinkLine, std::string(reconnecting_to_server)});
    if ((up == p.peer_link_up.end() || !up->second) && ended_waiting) show_link_line(state, peer_id, text);
    return end_call_with_gone_peer(state, peer_id, std::move(text));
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
                return Effect::none();
            } else if constexpr (std::is_same_v<M, msg::PeerLinkEvent>) {
                return link_event(state, m.peer_user_id, std::move(m.event));
            } else {
                const auto* h = handle_of(state, m.peer_user_id);
                if (m.result) {
                    p.peer_link_status[m.peer_user_id] = "Waiting for the other side to connect…";
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublished{});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, std::nullopt);
                } else {
                    p.peer_link_status[m.peer_user_id] = plain_link_text("Could not offer the link: " + m.result.error());
                    if (h) peer::send_peer_command(*h, peer::cmd::InvitePublishFailed{m.result.error()});
                    else p.pending_publish_results.insert_or_assign(m.peer_user_id, m.result.error());
                }
                return Effect::none();
            }
        },
        msg);
}

}  // namespace quorvane::update
