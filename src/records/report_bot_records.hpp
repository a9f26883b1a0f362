#pragma once
// Reported messages of the admin queue, and the user's own bots.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct Report {
    std::string report_id;
    std::string message_id;
    std::string conversation_label;
    std::string reporter_username;
    std::string author_username;
    std::string message_body;
    std::string reason;
    std::string status;
    std::int64_t created_at = 0;

    bool operator==(const Report&) const = default;
};

struct Bot {
    std::string bot_id;
    std::string username;
    std::string display_name;
    std::string avatar_color;

    bool operator==(const Bot&) const = default;
};

std::optional<Report> decode_report(const BackendValue& value);
std::expected<std::vector<Report>, std::string> decode_report_list(const BackendReply& reply);
Bot decode_bot(const BackendObject& object);

BackendValue reshape_report(const RestValue& entry);
BackendValue reshape_bot(const RestValue& entry);
//! The username of a new bot: "bot_" and the name folded to [a-z0-9_], at most 32 bytes.
std::string bot_username_from_name(std::string_view name);

}  // namespace quorvane::api
