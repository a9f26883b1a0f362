#include "net/realtime/ws_frame.hpp"

#include <algorithm>

#include "util/shell_text.hpp"

namespace quorvane::ws {

std::string socket_url(std::string_view base_url, std::string_view token) {
    while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
    std::string base;
    if (base_url.starts_with("https://")) {
        base = "wss://" + std::string(base_url.substr(8));
    } else if (base_url.starts_with("http://")) {
        base = "ws://" + std::string(base_url.substr(7));
    } else {
        base = "wss://" + std::string(base_url);
    }
    return base + "/ws?token=" + util::percent_encode(token);
}

void parse_frame(const runtime::Broadcast<api::RealtimeFrame>& events, std::string_view text) {
    if (auto frame = api::read_realtime_frame(text)) events.send(std::move(*frame));
}

void parse_frame(const runtime::Broadcast<api::RealtimeFrame>& events, const std::deque<char>& text) {
    if (auto frame = api::read_realtime_frame(text)) events.send(std::move(*frame));
}

std::chrono::milliseconds next_reconnect_delay(std::chrono::milliseconds current,
                                               std::chrono::milliseconds max) {
    return std::min(current * 2, max);
}

}  // namespace quorvane::ws
