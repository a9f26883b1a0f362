#pragma once
// What the application and one live peer link say to each other: commands go in through an
// unbounded channel, events come out through a bounded one.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/sender.hpp"

namespace quorvane::peer {

enum class PeerRole { Host, Guest };
std::string_view role_text(PeerRole role);

//! No negotiation: the smaller id (byte-wise, shorter first on a common prefix) hosts, so both
//! sides agree. Equal ids make both sides guests.
PeerRole peer_role(std::string_view own_user_id, std::string_view peer_user_id);

namespace cmd {
struct DeliverInvite { std::string invite; };
struct InvitePublished {};
struct InvitePublishFailed { std::string error; };
struct SendText { std::string text; };
//! `content_type`, `width` and `height` travel unchanged in the photo's MediaStart.
struct SendPhoto {
    std::vector<std::uint8_t> data;
    std::string content_type;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
struct Shutdown {};
}  // namespace cmd

using PeerCommand = std::variant<cmd::DeliverInvite, cmd::InvitePublished, cmd::InvitePublishFailed, cmd::SendText,
                                 cmd::SendPhoto, cmd::Shutdown>;

namespace ev {
struct Status { std::string text; bool operator==(const Status&) const = default; };
struct InviteReady {
    std::string invite;
    std::uint64_t expires_at_ms = 0;
    bool operator==(const InviteReady&) const = default;
};
struct Connected {
    std::string sas;
    std::string mode;  // "direct" or "relay"
    std::string peer_fingerprint;
    bool operator==(const Connected&) const = default;
};
struct TextReceived { std::string text; bool operator==(const TextReceived&) const = default; };
struct PhotoReceived {
    std::vector<std::uint8_t> data;
    std::string content_type;
    bool operator==(const PhotoReceived&) const = default;
};
struct Error {
    std::string text;
    //! The session with the peer ended under the link: the peer, the relay or either side's
    //! network went, which the link cannot tell apart. The backend's presence says whether the
    //! peer left; the text goes to the log.
    bool session_ended = false;
    bool operator==(const Error&) const = default;
};
struct Closed { bool operator==(const Closed&) const = default; };
}  // namespace ev

using PeerEvent = std::variant<ev::Status, ev::InviteReady, ev::Connected, ev::TextReceived, ev::PhotoReceived,
                               ev::Error, ev::Closed>;

//! The sending end of one link's command channel; the last copy gone ends the link.
using PeerLinkHandle = runtime::Sender<PeerCommand>;

//! Sends without waiting; a command for a link that has ended is dropped unreported.
void send_peer_command(const PeerLinkHandle& handle, PeerCommand command);

}  // namespace quorvane::peer
