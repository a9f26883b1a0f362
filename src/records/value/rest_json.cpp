#include "records/value/rest_json.hpp"

#include <nlohmann/json.hpp>

namespace quorvane::api {

std::expected<RestValue, std::string> parse_rest_json(std::string_view text) {
    bool too_deep = false;
    // `depth` counts the containers around the one that starts. A refused container is skipped
    // unbuilt, so nothing of its depth is ever held.
    auto watch = [&too_deep](int depth, RestValue::parse_event_t event, RestValue&) {
        const bool opens = event == RestValue::parse_event_t::object_start ||
                           event == RestValue::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_json_depth) too_deep = true;
        return !too_deep;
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

}  // namespace quorvane::api
