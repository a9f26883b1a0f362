#pragma once
// The one JSON reader of text from outside (REST bodies, realtime frames): it never throws, and
// it refuses documents nested deeper than any reply needs, since copying a nested value recurses
// once per level and a deep enough one would overflow the stack of whoever copies it.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

//! Arrays and objects nest at most this deep; the outermost one is level 1.
inline constexpr std::size_t max_json_depth = 128;

//! The whole text as one JSON document, or "bad json: " and what is wrong with it.
std::expected<RestValue, std::string> parse_rest_json(std::string_view text);

//! A long list of a reply read one item at a time: the array under `key` of the document's
//! object, or the document itself when it is an array (as `json_array_at` reads it).
struct StreamedList {
    std::string_view key;
    //! Each item as soon as it is read; the document never holds it. Without one, the items are
    //! passed over unbuilt (a reader that needs the rest of the document alone).
    std::function<void(RestValue&& item)> item = {};
    //! Each item as its JSON text instead, for a reader that reads the items itself: a whole,
    //! valid value (json_scan.hpp reads it). Only when `item` is not given.
    std::function<void(std::string_view item)> item_text = {};
    //! With `item_text`, each item read as the scanner checks it, in the same pass over its text:
    //! given the text, where the item starts and how many arrays and objects hold it, the offset
    //! after the item, or 0 for one it does not read (the scanner then checks that one and hands
    //! it to `item_text`). An item it reads must be one the scanner passes, ending where the
    //! scanner would end it; a text that nevertheless fails later starts the list again.
    std::function<std::size_t(std::string_view text, std::size_t at, std::size_t depth)> item_checked = {};
    //! Each time `key` comes (again): what came under an earlier one no longer counts.
    std::function<void()> start = [] {};
};

//! As parse_rest_json, except that the items of `list` go to `list.item` one by one as the text
//! is read and are not kept: the document given back holds that array empty. A reply of tens of
//! thousands of entries is so never held whole as values. The text is scanned first (json_scan.hpp),
//! the list's items are handed over once all of it passed (as they are checked, with
//! `item_checked`), and the rest is read as a document of its own; a text the scanner refuses is
//! read as before, so a failure may come after some items were handed over.
std::expected<RestValue, std::string> parse_rest_json(std::string_view text, const StreamedList& list);

}  // namespace quorvane::api
