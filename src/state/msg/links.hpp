#pragma once
// Links handed to the client from outside: the command line and a second start.
#include <string>
#include <variant>

namespace quorvane {

namespace msg {
//! A "ozmira://" link, as given on the command line or handed over by a second start.
struct OpenLink { std::string link; };
}  // namespace msg

using LinksMsg = std::variant<msg::OpenLink>;

}  // namespace quorvane
