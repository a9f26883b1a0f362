#include "net/realtime/ws_frame.hpp"

#include <algorithm>

#include "records/value/rest_json.hpp"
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

std::optional<RealtimeFrame> read_frame(std::string_view text) {
    auto parsed = api::parse_rest_json(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto& json = *parsed;
    auto type = json.find("type");
    if (type == json.end() || !type->is_string()) return std::nullopt;
    const auto& type_text = type->get_ref<const std::string&>();
    if (type_text.empty() || type_text == "pong") return std::nullopt;

    RealtimeFrame frame{type_text, {}, nullptr};
    if (auto channel = json.find("channel"); channel != json.end() && channel->is_string())
        frame.channel = channel->get<std::string>();
    if (auto payload = json.find("payload"); payload != json.end()) frame.payload = std::move(*payload);
    return frame;
}

void parse_frame(const runtime::Broadcast<RealtimeFrame>& events, std::string_view text) {
    if (auto frame = read_frame(text)) events.send(std::move(*frame));
}

std::chrono::milliseconds next_reconnect_delay(std::chrono::milliseconds current,
                                               std::chrono::milliseconds max) {
    return std::min(current * 2, max);
}

}  // namespace quorvane::ws
