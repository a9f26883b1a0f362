#pragma once
// Links handed to the client from outside (the command line and a second start), the join
// confirmation a server link brings up, the message search dialog that jumps to a hit, and the
// invite scan dialog.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/client/failure.hpp"
#include "records/message_records.hpp"
#include "records/server_records.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! A "ozmira://" link, as given on the command line or handed over by a second start.
struct OpenLink { std::string link; };
//! The server a link's code names as its custom URL, none when no server has it, or why not.
struct CustomSlugResolved {
    std::optional<client::Failure> error;
    std::optional<api::ServerSummary> server;
    std::string code{};  // the link's code
};
struct ConfirmJoinServer {};
//! The server joined, or why not (a 404 refusal: the backend knows no such code, a dead link).
struct ConfirmJoinServerDone {
    std::optional<client::Failure> error;
    std::string server_id;
};
struct CancelJoinServer {};

// The message search dialog ("Search messages & jump").
//! Opens the search (Ctrl+K).
struct OpenMessageSearch {};
struct CloseMessageSearch {};
struct MessageSearchChanged { std::string text; };
//! The hits of the search for `query`, or why not. The query comes back with the answer so
//! that an answer to an older text, arriving late, is told apart from the current one.
struct MessageSearchResult {
    std::string query;
    std::expected<std::vector<api::MessageSearchHit>, client::Failure> result;
};
//! A hit row of the dialog, by its index.
struct JumpToSearchResult { std::uint64_t index = 0; };
}  // namespace msg

using LinksMsgVariant = std::variant<msg::OpenLink, msg::CustomSlugResolved, msg::ConfirmJoinServer,
                                     msg::ConfirmJoinServerDone, msg::CancelJoinServer, msg::OpenMessageSearch,
                                     msg::CloseMessageSearch, msg::MessageSearchChanged, msg::MessageSearchResult,
                                     msg::JumpToSearchResult>;
using LinksMsg = AreaVariant<LinksMsgVariant>;

}  // namespace quorvane
