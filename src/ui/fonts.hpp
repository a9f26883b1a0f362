#pragma once
// The two Roboto faces the screens name ("Roboto" and "Roboto Medium"), registered from Debian's
// fonts-roboto before the first window is made, and "Roboto" as the application's default family.
#include <expected>
#include <string>

namespace quorvane::ui {

//! Registers both faces once; a face that cannot be read is an error the program ends with.
std::expected<void, std::string> load_fonts();

}  // namespace quorvane::ui
