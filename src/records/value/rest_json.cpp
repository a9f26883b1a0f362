#include "records/value/rest_json.hpp"

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/value/json_scan.hpp"

namespace quorvane::api {

namespace {

using Event = RestValue::parse_event_t;

std::expected<RestValue, std::string> parse_watched(std::string_view text, const StreamedList* list) {
    bool too_deep = false;
    // Where the streamed list's items stand: 1 in a document that is the array, 2 in the object's.
    int list_depth = 0;
    bool root_object = false;
    // `depth` counts the containers around the one that starts. A refused container is skipped
    // unbuilt, so nothing of its depth is ever held.
    auto watch = [&](int depth, Event event, RestValue& parsed) {
        const bool opens = event == Event::object_start || event == Event::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_json_depth) too_deep = true;
        if (too_deep) return false;
        if (list == nullptr) return true;
        if (depth == 0 && opens) {
            root_object = event == Event::object_start;
            if (!root_object) {
                list_depth = 1;
                list->start();
            }
            return true;
        }
        if (root_object && depth == 1) {
            if (event == Event::key) {
                // A key given twice counts once, as the document would hold it: the last one.
                const bool ours = parsed.is_string() && parsed.get_ref<const std::string&>() == list->key;
                if (ours) list->start();
                list_depth = ours ? -1 : 0;  // armed: the list's array opens next
            } else if (event == Event::array_start && list_depth == -1) {
                list_depth = 2;
            } else if (event != Event::array_start) {
                list_depth = 0;
            }
            return true;
        }
        // An item nobody reads is refused as it opens: its contents are never put together.
        const bool read = list->item || list->item_text;
        if (list_depth > 0 && depth == list_depth && opens && !read) return false;
        const bool item_ends = event == Event::object_end || event == Event::array_end || event == Event::value;
        if (list_depth > 0 && depth == list_depth && item_ends) {
            if (list->item) list->item(std::move(parsed));
            else if (list->item_text) list->item_text(parsed.dump());
            return false;
        }
        return true;
    };
    try {
        auto value = RestValue::parse(text, watch);
        if (too_deep) return std::unexpected("bad json: nested deeper than " + std::to_string(max_json_depth) + " levels");
        return value;
    } catch (const RestValue::exception& e) {
        // Every JSON failure, a number beyond the float range ("1e400") included. what() reads
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
        std::string_view what = e.what();
        if (const auto close = what.find("] "); what.starts_with("[") && close != std::string_view::npos)
            what.remove_prefix(close + 2);
        return std::unexpected("bad json: " + std::string(what));
    }
}

//! Whether the list's items are read as they are checked.
bool checked(const StreamedList& list) { return !list.item && list.item_text && list.item_checked; }

//! Each time the list's key comes in the document: the texts of its items when it holds an
//! array and they are read.
struct Listing {
    std::vector<std::string_view> items;
};

//! Checks the items of the array whose "[" is at `at`, which `depth` containers hold, keeping
//! their texts in `items` when given, or handing them to `reading` as they are checked; the
//! offset after the array, or nothing when the scanner refuses it.
std::optional<std::size_t> scan_items(std::string_view text, std::size_t at, std::size_t depth,
                                      std::vector<std::string_view>* items, const StreamedList* reading = nullptr) {
    std::size_t p = json_space_end(text, at + 1);
    if (p < text.size() && text[p] == ']') return p + 1;
    for (;;) {
        std::size_t end = reading ? reading->item_checked(text, p, depth + 1) : 0;
        if (end == 0) {
            end = json_value_end(text, p, depth + 1).value_or(0);
            if (end == 0) return std::nullopt;
            if (reading) reading->item_text(text.substr(p, end - p));
            else if (items) items->push_back(text.substr(p, end - p));
        }
        p = json_space_end(text, end);
        if (p >= text.size()) return std::nullopt;
        if (text[p] == ']') return p + 1;
        if (text[p] != ',') return std::nullopt;
        p = json_space_end(text, p + 1);
    }
}

//! Checks the document's object whose "{" is at `at`, noting each time the list's key comes, and
//! appends to `rest` the object with those arrays left empty; the offset after it, or nothing.
std::optional<std::size_t> scan_document_object(std::string_view text, std::size_t at, const StreamedList& list,
                                                std::vector<Listing>& listings, std::string& rest) {
    const bool keep_items = list.item || list.item_text;
    std::size_t copied = at;
    std::size_t p = json_space_end(text, at + 1);
    bool first = true;
    for (;;) {
        if (p >= text.size()) return std::nullopt;
        if (text[p] == '}' && first) break;
        first = false;
        const auto key_end = json_string_end(text, p);
        if (!key_end) return std::nullopt;
        std::string scratch;
        const bool ours = json_string_view(text.substr(p, *key_end - p), scratch) == list.key;
        p = json_space_end(text, *key_end);
        if (p >= text.size() || text[p] != ':') return std::nullopt;
        p = json_space_end(text, p + 1);
        std::optional<std::size_t> end;
        if (ours && p < text.size() && text[p] == '[') {
            auto& listing = listings.emplace_back();
            if (checked(list)) list.start();
            end = scan_items(text, p, 1, keep_items ? &listing.items : nullptr, checked(list) ? &list : nullptr);
            if (!end) return std::nullopt;
            // The rest keeps the brackets and leaves out what is between them.
            rest.append(text.substr(copied, p + 1 - copied));
            copied = *end - 1;
        } else {
            if (ours) listings.emplace_back();
            if (ours && checked(list)) list.start();
            end = json_value_end(text, p, 1);
            if (!end) return std::nullopt;
        }
        p = json_space_end(text, *end);
        if (p >= text.size()) return std::nullopt;
        if (text[p] == '}') break;
        if (text[p] != ',') return std::nullopt;
        p = json_space_end(text, p + 1);
    }
    rest.append(text.substr(copied, p + 1 - copied));
    return p + 1;
}

//! The text read by the scanner: the items of the list's arrays are found without building
//! anything, and the rest of the document, those arrays left empty, is read on its own (the
//! server, its channels and roles are small beside its members). Nothing when the scanner
//! refuses or doubts the text, so that the reader's own road gives its answer; the list hears
//! of nothing before the whole text passed, but for the items it reads as they are checked.
std::optional<RestValue> parse_scanned(std::string_view text, const StreamedList& list) {
    const std::size_t at = json_space_end(text, 0);
    if (at >= text.size() || (text[at] != '{' && text[at] != '[')) return std::nullopt;
    std::vector<Listing> listings;
    std::string rest;
    std::optional<std::size_t> end;
    if (text[at] == '[') {
        auto& listing = listings.emplace_back();
        if (checked(list)) list.start();
        end = scan_items(text, at, 0, list.item || list.item_text ? &listing.items : nullptr,
                         checked(list) ? &list : nullptr);
        rest = "[]";
    } else {
        end = scan_document_object(text, at, list, listings, rest);
    }
    if (!end || json_space_end(text, *end) != text.size()) return std::nullopt;
    std::optional<RestValue> document;
    try {
        document = RestValue::parse(rest);
        for (const auto& listing : listings) {
            if (checked(list)) break;  // handed over as they were checked
            list.start();
            for (const auto item : listing.items) {
                if (list.item) list.item(RestValue::parse(item));
                else list.item_text(item);
            }
        }
    } catch (const RestValue::exception&) {
        // The scanner passed what the reader refuses: the reader's own road says why.
        return std::nullopt;
    }
    return document;
}

}  // namespace

std::expected<RestValue, std::string> parse_rest_json(std::string_view text) {
    // A text the scanner passes nests no deeper than allowed, so the reader needs no callback:
    // with one, it looks through every value of a list each time one of its objects ends.
    if (const auto end = json_value_end(text, json_space_end(text, 0), 0); end && json_space_end(text, *end) == text.size()) {
        try {
            return RestValue::parse(text);
        } catch (const RestValue::exception&) {
            // Left to the reader's own road, which says why.
        }
    }
    return parse_watched(text, nullptr);
}

std::expected<RestValue, std::string> parse_rest_json(std::string_view text, const StreamedList& list) {
    if (auto scanned = parse_scanned(text, list)) return std::move(*scanned);
    return parse_watched(text, &list);
}

}  // namespace quorvane::api
