#pragma once
// What the application and one live peer link say to each other: commands go in through an
// unbounded channel, events come out through a bounded one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "runtime/sender.hpp"

namespace quorvane::peer {

enum class PeerRole { Host, Guest };
std::string_view role_text(PeerRole role);

//! No negotiation: the smaller id (byte-wise, shorter first on a common prefix) hosts, so both
//! sides agree. Equal ids make both sides guests.
PeerRole peer_role(std::string_view own_user_id, std::string_view peer_user_id);

//! Where a link is while it sets up; the window's words for each are the state's to make.
enum class LinkStep : std::uint8_t {
    SettingUp,        // the host starts
    Preparing,        // the host's first attempt
    Retrying,         // the host's attempt `attempt` of `of`
    Offering,         // the host's invite goes to the backend
    OfferFailed,      // the backend did not take it (`fault`, with the backend's failure)
    Waiting,          // for the other side to come
    StillWaiting,     // a command came meanwhile
    Connecting,       // the guest's try `attempt`
    OfferUnreadable,  // the guest could not read the invite it was given
    TryFailed,        // an attempt ended with `failure`; the link tries again or ends
    PhotoTooLarge,    // a photo above the limit was not sent
};

//! Why a link or one of its attempts failed, as the transport or the backend said it.
enum class LinkFailure : std::uint8_t {
    SetupFailed,        // the transport's own trouble
    KeyChanged,         // the peer's key is not the one expected
    OfferUnreadable,    // the invite could not be read or had expired
    Dropped,            // the connection to the relay or to the peer went
    SessionEnded,       // a session that was up ended under the link
    OwnKey,             // this side's key for links could not be had (`detail` says why)
    ServerUnreachable,  // the backend could not be reached to carry the invite
    Refused,            // the backend refused the invite (`backend` why)
    RelayUntrusted,     // the relay's certificate is not trusted
};

//! A failure and the words that came with it (for the log, and shown where the kind says so).
struct LinkFault {
    LinkFailure failure = LinkFailure::SetupFailed;
    std::string detail{};
    //! The relay's address, for a fault of the relay's own (its certificate); empty otherwise.
    std::string relay{};
    //! The backend call's failure, for a fault of the invite's publication: the line says it by
    //! its kind, and `detail` keeps its text for the log.
    std::optional<client::Failure> backend{};
    bool operator==(const LinkFault&) const = default;
};

namespace cmd {
struct DeliverInvite { std::string invite; };
struct InvitePublished {};
struct InvitePublishFailed { LinkFault fault; };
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
struct Status {
    LinkStep step = LinkStep::Waiting;
    std::uint32_t attempt = 0;
    std::uint32_t of = 0;
    LinkFault fault{};  // OfferFailed and TryFailed
    bool operator==(const Status&) const = default;
};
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
//! The link ended with this fault. `SessionEnded`: the session with the peer ended under the
//! link: the peer, the relay or either side's network went, which the link cannot tell apart; the
//! backend's presence says whether the peer left.
struct Error {
    LinkFault fault{};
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
