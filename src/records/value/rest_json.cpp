#include "records/value/rest_json.hpp"

#include <nlohmann/json.hpp>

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
        if (list_depth > 0 && depth == list_depth && opens && !list->item) return false;
        const bool item_ends = event == Event::object_end || event == Event::array_end || event == Event::value;
        if (list_depth > 0 && depth == list_depth && item_ends) {
            if (!list->item) return false;
            list->item(std::move(parsed));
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

}  // namespace

std::expected<RestValue, std::string> parse_rest_json(std::string_view text) { return parse_watched(text, nullptr); }

std::expected<RestValue, std::string> parse_rest_json(std::string_view text, const StreamedList& list) {
    return parse_watched(text, &list);
}

}  // namespace quorvane::api
