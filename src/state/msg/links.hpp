#pragma once
// Links handed to the client from outside (the command line and a second start), and the join
// confirmation a server link brings up.
#include <optional>
#include <string>
#include <variant>

#include "records/server_records.hpp"

namespace quorvane {

namespace msg {
//! A "ozmira://" link, as given on the command line or handed over by a second start.
struct OpenLink { std::string link; };
//! The server a link's code names as its custom URL, none when no server has it, or the error.
struct CustomSlugResolved {
    std::optional<std::string> error;
    std::optional<api::ServerSummary> server;
    std::string code{};  // the link's code
};
struct ConfirmJoinServer {};
struct ConfirmJoinServerDone { std::optional<std::string> error; };
struct CancelJoinServer {};
}  // namespace msg

using LinksMsg = std::variant<msg::OpenLink, msg::CustomSlugResolved, msg::ConfirmJoinServer,
                              msg::ConfirmJoinServerDone, msg::CancelJoinServer>;

}  // namespace quorvane
