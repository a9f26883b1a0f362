#pragma once
// What the phases of one link share; private to the link's own files.
#include <expected>
#include <optional>
#include <string>

#include "rt/peer/peer_link.hpp"
#include "tessaloy/config.hpp"
#include "tessaloy/identity.hpp"
#include "tessaloy/session.hpp"

namespace quorvane::peer::detail {

struct LinkContext {
    const PeerLinkArgs& args;
    const PeerEventSender& events;
    PeerCommandReceiver& commands;
    tessaloy::Identity identity;
    std::string relay;
    tessaloy::NodeConfig config;
    LinkFault last_fault;
};

//! How an attempt phase ended without a session: its fault, or none when it was cancelled
//! (Shutdown, or every command sender gone).
struct Stop {
    std::optional<LinkFault> fault;
};
using Attempt = std::expected<tessaloy::Session, Stop>;

//! The kind of a transport error as the window tells it; its text goes along for the log.
LinkFault fault_of(const tessaloy::TransportError& error);
//! Whether an attempt that failed so may work when tried again at once.
inline bool worth_retrying(const LinkFault& fault) { return fault.failure == LinkFailure::Dropped; }

runtime::Task<void> status(LinkContext& link, ev::Status said);
//! One "[peer] " line on standard error.
void log_line(const std::string& line);

runtime::Task<Attempt> host_attempts(LinkContext& link);
runtime::Task<Attempt> guest_attempts(LinkContext& link);
runtime::Task<void> connected_loop(LinkContext& link, tessaloy::Session& session);

}  // namespace quorvane::peer::detail
