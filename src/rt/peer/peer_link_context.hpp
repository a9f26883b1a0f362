#pragma once
// What the phases of one link share; private to the link's own files.
#include <expected>
#include <string>

#include "rt/peer/peer_link.hpp"
#include "tessaloy/config.hpp"
#include "tessaloy/identity.hpp"
#include "tessaloy/session.hpp"

namespace quorvane::peer::detail {

//! The attempt phases end with this text on Shutdown or when every command sender is gone.
inline constexpr std::string_view cancelled = "cancelled";

struct LinkContext {
    const PeerLinkArgs& args;
    const PeerEventSender& events;
    PeerCommandReceiver& commands;
    tessaloy::Identity identity;
    std::string relay;
    tessaloy::NodeConfig config;
    std::string last_error;
};

using Attempt = std::expected<tessaloy::Session, std::string>;

runtime::Task<void> status(LinkContext& link, std::string text);
//! One "[peer] " line on standard error.
void log_line(const std::string& line);

runtime::Task<Attempt> host_attempts(LinkContext& link);
runtime::Task<Attempt> guest_attempts(LinkContext& link);
runtime::Task<void> connected_loop(LinkContext& link, tessaloy::Session& session);

}  // namespace quorvane::peer::detail
