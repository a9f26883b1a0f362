#pragma once
// A JSON reader for text whose values may cost many times its size, as a realtime message of
// megabytes may: it builds only the objects a reader looks at and refuses a text whose built
// value would pass a few plain caps. A text of millions of small values is so refused before it
// is ever a tree of millions of values.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <string_view>

#include "records/value/backend_value.hpp"
#include "records/value/json_text_cut.hpp"

namespace quorvane::api {

struct JsonBudget {
    //! Objects nest at most this deep in the value built (the outermost one is level 1). A deeper
    //! object, and an array at any depth, is passed over unbuilt and its key left out, which reads
    //! the same to a reader that looks only at texts, numbers and flags of those objects.
    std::size_t object_depth;
    //! The most members the objects built hold, all together.
    std::size_t members;
    //! The most bytes of keys and texts the value built holds, all together.
    std::size_t text;
};

enum class JsonRefusal : std::uint8_t {
    Malformed,   //!< no JSON, or nested deeper than max_json_depth (rest_json.hpp)
    OverBudget,  //!< building or reading it would pass the budget
};

//! The whole text as one JSON document built within `budget`. Besides what the budget counts, the
//! library's reader holds the bytes since the last text or number began and a number whole: a
//! stretch of either longer than budgeted_json_stretch is refused as over the budget when it comes.
std::expected<RestValue, JsonRefusal> parse_budgeted_json(std::string_view text, const JsonBudget& budget);
//! The same for a text held in blocks, as a message that grew piece by piece is held.
std::expected<RestValue, JsonRefusal> parse_budgeted_json(const std::deque<char>& text, const JsonBudget& budget);

//! Longer than any text JsonTextCut keeps, with its quotes and its last escape.
inline constexpr std::size_t budgeted_json_stretch = reply_string_limit + 64;

}  // namespace quorvane::api
