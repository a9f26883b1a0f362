#pragma once
// The one place that makes the status lines the window shows from the state's typed causes.
// Reducers set causes; they never write a text another area shows.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "state/areas/chat_line.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! The line above the open conversation's composer; none while nothing is to be said.
std::optional<std::string> chat_text(const AppState& state);

//! The text of one cause as the state knows it now.
std::string chat_text(const AppState& state, const ChatLine& line);

//! Every text the line can say: "{detail}" stands for a cause's detail, "{name}" for a name.
struct LineText {
    ChatCause cause;
    std::string_view text;
};
std::span<const LineText> chat_catalogue();

}  // namespace quorvane::status
