#pragma once
// The fixed orders of the server lists and of the name lists. Each comparison is a strict weak
// order meant for std::stable_sort, so elements that tie keep the order they came in.
#include <string>
#include <string_view>
#include <utility>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! Byte order of UTF-8 texts, bytes taken as unsigned, a prefix before the longer text.
bool text_before(std::string_view a, std::string_view b);

bool server_before(const BackendValue& a, const BackendValue& b);
bool channel_before(const BackendValue& a, const BackendValue& b);
bool category_before(const BackendValue& a, const BackendValue& b);
//! The one descending order: highest position first, then names ascending.
bool role_before(const BackendValue& a, const BackendValue& b);
//! REST channels or roles among which one moves: position ascending, then name.
bool rest_position_before(const RestValue& a, const RestValue& b);

//! Mention suggestions: text order of the full Unicode lower-case forms.
bool lowercase_before(std::string_view a, std::string_view b);
//! Names scanned for mentions, as (lower-cased name, name): longest lower-cased name first.
bool longer_name_before(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b);

}  // namespace quorvane::api
