#pragma once
// The lines of the conversation's own requests and of the links, said as toasts or beside the
// view that asked: each failed call's words framed with what was asked ("Could not …: {detail}").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/client/failure.hpp"
#include "state/areas/auth.hpp"
#include "state/areas/chat_line.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! Why a clear of the server's history stopped short with the backend not done.
std::string clear_stopped_words(const ClearStopped& stopped);
//! The toast of a cleared chat: how many messages the server removed.
std::string chat_cleared_text(std::uint64_t removed);

//! A pin (`pin`) or an unpin that the backend did not take.
std::string pin_failure_text(bool pin, const client::Failure& failure);

//! The group-creation panel's error line; none while it has none.
std::optional<std::string> group_error_text(const AppState& state);

//! The e-mail verification view's error line: a check of the form, or a failed call's words.
std::optional<std::string> verify_text(const AppState& state);

//! A failed request of a link or of the message search, said as a toast.
enum class LinksCause : std::uint8_t {
    LinkNotRead,   // the server a link's custom URL names
    JoinFailed,    // the join a link's confirmation asked for
    SearchFailed,  // the message search
};
std::string links_text(LinksCause cause, const client::Failure& failure);

//! The fixed texts and patterns these lines say, for the catalogue.
std::span<const std::string_view> request_catalogue();

}  // namespace quorvane::status
