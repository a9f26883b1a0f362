#pragma once
// Every error the user sees passes through here: backend wrappers, stack traces and request tags
// are peeled off and transport failures and expired sessions become two fixed texts.
#include <string>
#include <string_view>

namespace quorvane::convex_parse {

//! One short display line for a raw error text; never empty.
std::string clean_error(std::string_view raw);

}  // namespace quorvane::convex_parse
