#pragma once
// The words of the toasts, made from their causes; the catalogue of what a toast can say.
#include <span>
#include <string>
#include <string_view>

#include "state/areas/toast.hpp"

namespace quorvane::status {

//! What the toast says.
std::string toast_text(const Toast& toast);

//! Every toast's words with a fixed part: "{name}" stands for a name, "{server}" for a server's
//! quoted name, "{n}" for a count, "{detail}" for words from elsewhere. A toast said wholly in
//! another part's words has no row.
std::span<const std::string_view> toast_catalogue();

}  // namespace quorvane::status
