// The channel and category functions of the servers dispatcher.
#include <algorithm>
#include <vector>

#include "records/channel_records.hpp"
#include "net/dispatch/servers/dispatch_servers_frame.hpp"
#include "records/rules/highest_position.hpp"
#include "records/server_records.hpp"
#include "records/rules/sort_orders.hpp"

// g++ 12 inlines asio's coroutine frame allocator here and then reports its own matching
// delete as mismatched; the allocation and release are asio's and do match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quorvane::dispatch_servers {

namespace {

runtime::Task<Outcome> send_then_null(Call& c, Method method, std::string target, std::optional<RestValue> body) {
    auto reply = co_await client::send_request(c.client, method, std::move(target), std::move(body));
    if (!reply) co_return main_failed(c, std::move(reply.error()));
    co_return value(nullptr);
}

runtime::Task<Outcome> post_channel(Call& c, std::string server_id, RestValue body) {
    auto reply =
        co_await client::send_request(c.client, Method::Post, path("/servers/", server_id, "/channels"), std::move(body));
    if (!reply) co_return main_failed(c, std::move(reply.error()));
    co_return value(api::json_entity_id(*reply, "channel"));
}

// A missing or empty type is a text channel.
std::string channel_type(const RestValue& channel) {
    std::string type = api::value_get_string(channel, "channel_type");
    return type.empty() ? std::string("text") : type;
}

bool pinned_to_top(const RestValue& channel) {
    return flag_is_true(channel, "is_system") || flag_is_true(channel, "is_announcement");
}

}  // namespace

runtime::Task<Outcome> list_channels(Call& c) {
    auto detail = co_await fetch_server(c.client, arg_text(c.args, "serverId"));
    if (!detail) co_return lookup_failed(c, std::move(detail.error()));
    const std::string me = co_await own_user_id_or_empty(c.client);
    const auto permissions = api::compute_server_permissions(*detail, me);
    const bool can_send = (permissions.flags & api::permission::send_messages) != 0;
    BackendArray out;
    for (const auto& channel : rest_items(*detail, "channels"))
        out.push_back(api::reshape_channel(channel, can_send, permissions.flags));
    std::stable_sort(out.begin(), out.end(), api::channel_before);
    co_return value(std::move(out));
}

runtime::Task<Outcome> create_channel(Call& c) {
    const std::string server_id = arg_text(c.args, "serverId");
    std::string type = arg_text(c.args, "channelType");
    RestValue body{{"name", arg_text(c.args, "name")}, {"channelType", type.empty() ? std::string("text") : type}};
    const auto category = api::json_get_str(c.args, "categoryId");
    if (category && !category->empty()) body["categoryId"] = *category;
    auto outcome = co_await post_channel(c, server_id, std::move(body));
    co_return outcome;
}

runtime::Task<Outcome> rename_channel(Call& c) {
    auto outcome = co_await send_then_null(c, Method::Patch, path("/channels/", arg_text(c.args, "conversationId")),
                                           field("name", arg_text(c.args, "name")));
    co_return outcome;
}

runtime::Task<Outcome> delete_channel(Call& c) {
    auto outcome =
        co_await send_then_null(c, Method::Delete, path("/channels/", arg_text(c.args, "conversationId")), {});
    co_return outcome;
}

runtime::Task<Outcome> ensure_announcement_channel(Call& c) {
    const std::string server_id = arg_text(c.args, "serverId");
    auto detail = co_await fetch_server(c.client, server_id);
    if (!detail) co_return lookup_failed(c, std::move(detail.error()));
    for (const auto& channel : rest_items(*detail, "channels"))
        if (flag_is_true(channel, "is_announcement")) co_return value(api::value_get_string(channel, "id"));
    RestValue body{{"name", "announcements"}, {"channelType", "text"}};
    auto outcome = co_await post_channel(c, server_id, std::move(body));
    co_return outcome;
}

runtime::Task<Outcome> list_categories(Call& c) {
    auto detail = co_await fetch_server(c.client, arg_text(c.args, "serverId"));
    if (!detail) co_return lookup_failed(c, std::move(detail.error()));
    BackendArray out;
    for (const auto& category : rest_items(*detail, "categories")) out.push_back(api::reshape_category(category));
    std::stable_sort(out.begin(), out.end(), api::category_before);
    co_return value(std::move(out));
}

runtime::Task<Outcome> create_category(Call& c) {
    const std::string server_id = arg_text(c.args, "serverId");
    const std::string name = arg_text(c.args, "name");
    auto detail = co_await fetch_server(c.client, server_id);
    if (!detail) co_return lookup_failed(c, std::move(detail.error()));
    const std::int64_t position = api::next_position(rest_items(*detail, "categories"));
    RestValue body{{"name", name}, {"position", position}};
    auto reply = co_await client::send_request(c.client, Method::Post, path("/servers/", server_id, "/categories"),
                                               std::move(body));
    if (!reply) co_return main_failed(c, std::move(reply.error()));
    co_return value(api::json_entity_id(*reply, "category"));
}

runtime::Task<Outcome> rename_category(Call&) { co_return message("Not supported yet"); }

runtime::Task<Outcome> delete_category(Call& c) {
    auto outcome =
        co_await send_then_null(c, Method::Delete, path("/categories/", arg_text(c.args, "categoryId")), {});
    co_return outcome;
}

runtime::Task<Outcome> set_channel_category(Call& c) {
    const auto category = api::json_get_str(c.args, "categoryId");
    RestValue body{{"categoryId", nullptr}};
    if (category && !category->empty()) body["categoryId"] = *category;
    if (const auto position = arg_float(c.args, "position")) body["position"] = api::saturating_i64(*position);
    auto outcome = co_await send_then_null(c, Method::Patch, path("/channels/", arg_text(c.args, "conversationId")),
                                           std::move(body));
    co_return outcome;
}

// Swaps the channel with its neighbour among the channels of its kind; "up" is towards the top
// of the list, that is towards lower positions.
runtime::Task<Outcome> move_channel(Call& c) {
    const std::string channel_id = arg_text(c.args, "conversationId");
    const bool up = arg_text(c.args, "direction") == "up";
    auto holding = co_await find_server_holding(c.client, "channels", channel_id);
    if (!holding) co_return lookup_failed(c, std::move(holding.error()));
    if (!*holding) co_return message("Not a server channel");

    const auto channels = rest_items((*holding)->detail, "channels");
    const RestValue* moving = api::find_by_id(channels, channel_id);
    if (!moving) co_return message("Not a server channel");
    if (pinned_to_top(*moving)) co_return message("System / announcements channels stay at the top");

    const std::string type = channel_type(*moving);
    std::vector<RestValue> peers;
    for (const auto& channel : channels)
        if (channel_type(channel) == type && !pinned_to_top(channel)) peers.push_back(channel);
    std::stable_sort(peers.begin(), peers.end(), api::rest_position_before);

    const auto index = api::position_of_id(peers, api::value_get_string(*moving, "id"));
    if (!index) co_return message("Channel not found in list");
    if (up ? *index == 0 : *index + 1 >= peers.size()) co_return value(nullptr);
    const std::size_t target = up ? *index - 1 : *index + 1;

    const std::int64_t a = rest_position(peers[*index]);
    const std::int64_t b = rest_position(peers[target]);
    // Equal positions cannot be swapped; the list places, counted from 0, are written instead.
    const std::int64_t moving_to = a != b ? b : static_cast<std::int64_t>(target);
    const std::int64_t neighbour_to = a != b ? a : static_cast<std::int64_t>(*index);

    auto first = co_await client::send_request(c.client, Method::Patch, path("/channels/", channel_id),
                                               field("position", moving_to));
    if (!first) co_return main_failed(c, std::move(first.error()));
    const std::string neighbour_id = api::value_get_string(peers[target], "id");
    auto second = co_await client::send_request(c.client, Method::Patch, path("/channels/", neighbour_id),
                                                field("position", neighbour_to));
    if (!second) co_return main_failed(c, std::move(second.error()));
    co_return value(nullptr);
}

}  // namespace quorvane::dispatch_servers
