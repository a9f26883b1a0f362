/*
 * Converts a share source to its prefixed text id and back; title and owner are not part of the
 * id, so they come back empty.
 */
#include "records/call_media.hpp"

namespace quorvane::api {

namespace {
constexpr std::string_view monitor_prefix = "monitor:";
constexpr std::string_view window_prefix = "window:";
}  // namespace

std::string share_source_id(const ShareSource& source) {
    // Any kind other than Monitor gets the window prefix.
    const std::string_view prefix = source.kind == ShareSource::Kind::Monitor ? monitor_prefix : window_prefix;
    return std::string(prefix) + source.id;
}

std::optional<ShareSource> parse_share_source_id(std::string_view id) {
    // Only the leading prefix is cut: "monitor:HDMI-1" gives "HDMI-1", and later colons stay.
    if (id.starts_with(monitor_prefix))
        return ShareSource{ShareSource::Kind::Monitor, std::string(id.substr(monitor_prefix.size())), {}};
    if (id.starts_with(window_prefix))
        return ShareSource{ShareSource::Kind::Window, std::string(id.substr(window_prefix.size())), {}};
    return std::nullopt;
}

}  // namespace quorvane::api
