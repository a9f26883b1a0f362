#pragma once
// What the files of the status lines share: filling a pattern, walking an enum's values, the rows
// of a catalogue, and the words one line borrows from another. Not for the reducers: they set causes.
#include <array>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/call_media.hpp"
#include "records/device_failure.hpp"
#include "state/areas/peer.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! `pattern` with its first `placeholder` replaced by `value`.
std::string filled(std::string_view pattern, std::string_view placeholder, std::string_view value);
//! A placeholder and what stands in its place.
struct Part {
    std::string_view placeholder;
    std::string_view value;
};
//! `pattern` with each placeholder of `parts` replaced, read once from the left: what a value
//! brings in ("{n}" in a server's name) stays as it came.
std::string filled(std::string_view pattern, std::initializer_list<Part> parts);

//! Every value of an enum from its first to `Last`, for running each through its words' switch. The
//! switch has no default, so the compiler asks for the words of a new value; a catalogue reaches
//! it once `Last` names the enum's last value, which stands beside the switch.
template <auto Last>
constexpr auto every_value() {
    using E = decltype(Last);
    std::array<E, static_cast<std::size_t>(Last) + 1> all{};
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<E>(i);
    return all;
}

//! The texts of one catalogue, each once, made once at the first look: a row another catalogue
//! makes (an empty one) is left out.
struct Rows {
    std::deque<std::string> texts;  // a deque keeps the views valid as it grows
    std::vector<std::string_view> views;
};
void add(Rows& rows, std::string_view text);
template <class Words, std::size_t N, class E>
void add_each(Rows& rows, const std::array<E, N>& values, Words words) {
    for (const E value : values) add(rows, words(value));
}

// The live link's words that other lines say too.
enum class LinkWord : std::uint8_t {
    ConnectingAgain,  // the guest's later tries
    ServerWait,       // the server link is down
    PeerWaited,       // a session ended and the peer may come back
    PeerGone,         // the backend says the peer went offline
    Dropped,          // the connection dropped while the peer is online
    NotConnected,     // a send before the link said anything
    Connecting,       // no word from the link yet
    Secure,           // the ready link
    Away,             // the backend says the peer is away
    Unchecked,        // the friend has not taken this account's new key
};
std::string_view link_word(LinkWord word);
std::string_view link_failure_pattern(peer::LinkFailure failure);

//! The friend's name as the friends list or the direct conversation has it.
std::string peer_name(const AppState& state, std::string_view peer_id);
//! What the live link with the peer last said; none before it said anything.
const LinkSaid* said_of(const AppState& state, std::string_view peer_id);
//! What went wrong with the link beyond its own steps; none while it only sets up.
std::optional<std::string> link_trouble(const AppState& state, std::string_view peer_id, const LinkSaid& said);
//! The peer of the open direct conversation.
std::optional<std::string> open_peer(const AppState& state);

//! Every stream failure (each device, each kind) and every set of missing devices, for the catalogues.
std::vector<api::DeviceFailure> every_device_failure();
std::span<const api::MissingDevices> every_missing_devices();
//! The words of a stream that did not open; "{detail}" the failure's detail.
std::string_view device_pattern(const api::DeviceFailure& failure);

//! Why the user's share stopped.
std::string_view share_pattern(api::call_event::ShareStopped::Why why);

}  // namespace quorvane::status
