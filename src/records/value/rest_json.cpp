#include "records/value/rest_json.hpp"

namespace quorvane::api {

std::expected<RestValue, std::string> parse_rest_json(std::string_view text) {
    try {
        return RestValue::parse(text);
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
