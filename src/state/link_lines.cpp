// The live link's lines: the header's pill and the warning above the composer, from what the link
// said as typed values, the server link and the friend's presence.
#include <algorithm>
#include <chrono>

#include "records/rules/presence.hpp"
#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

using Step = peer::LinkStep;
using Failure = peer::LinkFailure;
using Kind = LinkSaid::Kind;

constexpr Step last_step = Step::PhotoTooLarge;
// A step that failed says its failure instead.
std::string_view step_pattern(Step step) {
    switch (step) {
        case Step::SettingUp: return "Setting up a secure link\u2026";
        case Step::Preparing: return "Preparing the secure link\u2026";
        case Step::Retrying: return "Trying the secure link again ({n} of {of})\u2026";
        case Step::Offering: return "Offering the link to the other side\u2026";
        case Step::OfferFailed: return {};
        case Step::Waiting: return "Waiting for the other side to connect\u2026";
        case Step::StillWaiting: return "Still waiting for the other side to connect\u2026";
        case Step::Connecting: return "Connecting to the other side\u2026";  // the first try; the later ones say which
        case Step::OfferUnreadable: return "The other side's offer could not be read; waiting for a new one\u2026";
        case Step::TryFailed: return {};
        case Step::PhotoTooLarge: return "Photo not sent: larger than 25 MiB";
    }
    return {};
}

constexpr Kind last_kind = Kind::Closed;
// A link setting up says its step.
std::string_view kind_pattern(Kind kind) {
    switch (kind) {
        case Kind::Step: return {};
        case Kind::Ready: return "Secure channel ready";
        case Kind::KeyReview: return "New key: compare the safety code";
        case Kind::ComparingKey: return "Connecting to compare the new key\u2026";
        case Kind::Closed: return "Secure channel closed";
    }
    return {};
}

constexpr LinkWord last_word = LinkWord::Unchecked;

// The ready link's pattern in the catalogue: padded, how it runs and the key after the words.
std::string secure_pattern() { return std::string(link_word(LinkWord::Secure)) + " \u00b7 {detail}"; }

// How long a link with a new key waits for the friend before the line says why.
constexpr auto unchecked_after = std::chrono::seconds(10);

// The backend's last word is that the friend is online, and that word is current.
bool said_online(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id);
    return f != friends.end() && !state.connection.link_lost && api::is_online(*f, state.now.wall_ms);
}

bool server_link_down(const AppState& state) { return state.connection.link_lost; }

std::string word(LinkWord w) { return std::string(link_word(w)); }
std::string named(LinkWord w, const AppState& state, std::string_view peer_id) {
    return filled(link_word(w), "{name}", peer_name(state, peer_id));
}

// As the server's, with the relay's address when the link knows it.
constexpr std::string_view relay_untrusted_at =
    "The relay's certificate is not trusted \u2014 check the relay address ({address}) and your network";

// A fault the backend's answer made is said by that failure's kind; any other by its own words.
std::string fault_detail(const peer::LinkFault& fault) {
    return fault.backend ? failure_detail(*fault.backend) : fault.detail;
}

std::string failure_text(const AppState& state, std::string_view peer_id, const peer::LinkFault& fault) {
    switch (fault.failure) {
        // The transport cannot tell the peer's leaving from the network's: the line names a
        // dropped connection only while the backend says the friend is there.
        case Failure::Dropped:
            if (said_online(state, peer_id)) return word(LinkWord::Dropped);
            [[fallthrough]];
        case Failure::SessionEnded:
            if (server_link_down(state)) return word(LinkWord::ServerWait);
            return named(LinkWord::PeerWaited, state, peer_id);
        case Failure::RelayUntrusted:
            if (!fault.relay.empty()) return filled(relay_untrusted_at, "{address}", fault.relay);
            [[fallthrough]];
        default: return filled(link_failure_pattern(fault.failure), "{detail}", fault_detail(fault));
    }
}

std::string step_text(const AppState& state, std::string_view peer_id, const peer::ev::Status& said) {
    switch (said.step) {
        case Step::OfferFailed:
            if (said.fault.failure == Failure::ServerUnreachable) return word(LinkWord::ServerWait);
            return filled(link_failure_pattern(Failure::Refused), "{detail}", fault_detail(said.fault));
        case Step::TryFailed: return failure_text(state, peer_id, said.fault);
        case Step::Retrying:
            return filled(filled(step_pattern(said.step), "{n}", std::to_string(said.attempt)), "{of}",
                          std::to_string(said.of));
        case Step::Connecting:
            if (said.attempt > 1) return filled(link_word(LinkWord::ConnectingAgain), "{n}", std::to_string(said.attempt));
            [[fallthrough]];
        default: return std::string(step_pattern(said.step));
    }
}

bool link_up(const AppState& state, std::string_view peer_id) {
    const auto& up = state.peer.peer_link_up;
    const auto it = up.find(peer_id);
    return it != up.end() && it->second;
}

// The ready link: encrypted, padded while that is on, how it runs ("direct" or "relay") and the
// short fingerprint of the peer's key.
std::string secure_text(const AppState& state, std::string_view peer_id) {
    const auto& p = state.peer;
    std::string line = word(LinkWord::Secure);
    if (state.settings.e2ee_pad_messages) line += " \u00b7 padded";
    if (const auto mode = p.peer_transport.find(peer_id); mode != p.peer_transport.end()) {
        if (mode->second == "direct") line += " \u00b7 direct link";
        if (mode->second == "relay") line += " \u00b7 via relay";
    }
    if (const auto key = p.peer_key_id.find(peer_id); key != p.peer_key_id.end() && !key->second.empty())
        line += " \u00b7 key " + key->second;
    return line;
}

// This sign-in brought the account a new key, and the friend, online, has not linked with it
// for a while: a friend who verified the key before takes none until they compare the new one
// (one who did not follows the new key within seconds).
bool key_unchecked(const AppState& state, std::string_view peer_id, const LinkSaid* said) {
    if (!state.crypto.key_new || link_up(state, peer_id) || !said_online(state, peer_id)) return false;
    if (said && (said->kind == Kind::KeyReview || said->kind == Kind::ComparingKey)) return false;
    const auto& started = state.peer.link_started_at;
    const auto at = started.find(peer_id);
    return at != started.end() && state.now.mono - at->second >= unchecked_after;
}

}  // namespace

std::string_view link_word(LinkWord w) {
    switch (w) {
        case LinkWord::ConnectingAgain: return "Connecting to the other side (try {n})\u2026";
        case LinkWord::ServerWait: return "Reconnecting to the server\u2026";
        case LinkWord::PeerWaited: return "Waiting for {name}\u2026";
        case LinkWord::PeerGone: return "{name} went offline";
        case LinkWord::Dropped:
            return "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)";
        case LinkWord::NotConnected: return "Secure channel not connected yet";
        case LinkWord::Connecting: return "Connecting secure channel\u2026";
        case LinkWord::Secure: return "End-to-end encrypted";
        case LinkWord::Away: return "{name} is offline \u2014 messages go while you are both online";
        case LinkWord::Unchecked: return "{name} has not checked your new key yet: compare safety codes";
    }
    return {};
}

constexpr Failure last_failure = Failure::RelayUntrusted;
// A dropped connection or an ended session says what is known of the peer instead (failure_text).
std::string_view link_failure_pattern(Failure failure) {
    switch (failure) {
        case Failure::SetupFailed: return "Could not set up the secure link";
        case Failure::KeyChanged: return "Security key changed";
        case Failure::OfferUnreadable: return "The other side's offer could not be read";
        case Failure::Dropped:
        case Failure::SessionEnded: return {};
        case Failure::OwnKey: return "Key for secure links: {detail}";
        case Failure::ServerUnreachable: return link_word(LinkWord::ServerWait);
        case Failure::Refused: return "Could not offer the link: {detail}";
        case Failure::RelayUntrusted:
            return "The relay's certificate is not trusted \u2014 check the relay address and your network";  // as the server's
    }
    return {};
}

std::string peer_name(const AppState& state, std::string_view peer_id) {
    const auto& friends = state.friends.friends;
    std::string name;
    if (auto f = std::ranges::find(friends, peer_id, &api::Friend::user_id); f != friends.end()) name = f->display_name;
    if (name.empty()) {
        for (const auto& c : state.conversations.conversations)
            if (c.kind == "direct" && c.peer_user_id && *c.peer_user_id == peer_id) name = c.title;
    }
    return name.empty() ? std::string("The other side") : name;
}

const LinkSaid* said_of(const AppState& state, std::string_view peer_id) {
    const auto& all = state.peer.peer_link_said;
    const auto it = all.find(peer_id);
    return it == all.end() ? nullptr : &it->second;
}

std::optional<std::string> link_trouble(const AppState& state, std::string_view peer_id, const LinkSaid& said) {
    if (link_up(state, peer_id) || said.kind == Kind::Ready) return std::nullopt;
    if (said.peer_left) return named(LinkWord::PeerGone, state, peer_id);
    if (said.failed && said.failed->failure != Failure::SessionEnded && said.failed->failure != Failure::Dropped)
        return failure_text(state, peer_id, *said.failed);
    if (server_link_down(state)) return word(LinkWord::ServerWait);
    if (said.failed) return failure_text(state, peer_id, *said.failed);
    if (said.session_lost) return named(LinkWord::PeerWaited, state, peer_id);
    if (said.kind == Kind::Closed) return std::string(kind_pattern(Kind::Closed));
    return std::nullopt;
}

std::optional<std::string> open_peer(const AppState& state) {
    const auto& c = state.conversations;
    if (c.selected_conversation_kind != "direct" || !c.selected_peer_user_id) return std::nullopt;
    return c.selected_peer_user_id;
}

std::string link_text(const AppState& state, std::string_view peer_id) {
    const LinkSaid* said = said_of(state, peer_id);
    if (key_unchecked(state, peer_id, said)) return named(LinkWord::Unchecked, state, peer_id);
    if (!said) return word(server_link_down(state) ? LinkWord::ServerWait : LinkWord::Connecting);
    if (auto trouble = link_trouble(state, peer_id, *said)) return std::move(*trouble);
    if (said->kind == Kind::Step) return step_text(state, peer_id, said->step);
    return std::string(kind_pattern(said->kind));
}

std::string link_pill(const AppState& state) {
    const auto peer = open_peer(state);
    if (!peer) return {};
    if (link_up(state, *peer)) return secure_text(state, *peer);
    return link_text(state, *peer);
}

std::string link_warning(const AppState& state) {
    const auto peer = open_peer(state);
    if (!peer || link_up(state, *peer) || chat_text(state)) return {};
    // No link comes while the friend is away: the line says so rather than "Connecting…".
    if (!server_link_down(state)) {
        const auto* gone = api::offline_friend(std::span<const api::Friend>(state.friends.friends), *peer, state.now.wall_ms);
        if (gone) return filled(link_word(LinkWord::Away), "{name}", gone->nickname.empty() ? gone->display_name : gone->nickname);
    }
    return link_text(state, *peer);
}

std::span<const std::string_view> link_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_step>(), step_pattern);
        add_each(all, every_value<last_failure>(), link_failure_pattern);
        add_each(all, every_value<last_kind>(), kind_pattern);
        add_each(all, every_value<last_word>(), link_word);
        add(all, secure_pattern());
        add(all, relay_untrusted_at);
        return all;
    }();
    return rows.views;
}

}  // namespace quorvane::status
