// The channel and category functions of the servers dispatcher.
#include <algorithm>
#include <vector>

#include "records/channel_records.hpp"
#include "net/dispatch/servers/dispatch_servers_functions.hpp"
#include "records/rules/highest_position.hpp"
#include "records/server_records.hpp"
#include "records/rules/sort_orders.hpp"

namespace quorvane::dispatch_servers {

namespace {

// Shared by create_channel and ensure_announcement_channel, so both answer the new channel's id in
// the same way. A failed POST ends under the row's main setting.
runtime::Task<Outcome> post_channel(Call& c, std::string server_id, RestValue body) {
    auto reply =
        co_await c.send(Method::Post, path("/servers/", server_id, "/channels"), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(api::json_entity_id(*reply, "channel"));
}

// A missing or empty type is a text channel.
std::string channel_type(const RestValue& channel) {
    std::string type = api::value_get_string(channel, "channel_type");
    return type.empty() ? std::string("text") : type;
}

// move_channel asks this twice: to refuse moving such a channel, and to keep it out of the peers
// that others are swapped with.
bool pinned_to_top(const RestValue& channel) {
    return flag_is_true(channel, "is_system") || flag_is_true(channel, "is_announcement");
}

}  // namespace

// The own id is read before the detail, because the detail keeps just the one member entry it is
// asked for and the permissions are computed from that detail for the same user.
runtime::Task<Outcome> list_channels(Call& c) {
    const std::string me = co_await own_user_id_or_empty(c.client());
    auto fetching = fetch_server_without_members(c.client(), c.args().text("serverId"), me);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    const auto permissions = api::compute_server_permissions(*detail, me);
    const bool can_send = (permissions.flags & api::permission::send_messages) != 0;
    BackendArray out;
    for (const auto& channel : rest_items(*detail, "channels"))
        if (channel.is_object()) out.push_back(api::reshape_channel(channel, can_send, permissions.flags));
    // Stable, so channels the order treats as equal stay as the server listed them.
    std::stable_sort(out.begin(), out.end(), api::channel_before);
    co_return ok(std::move(out));
}

// Serves both servers:createChannel and channels:createTextChannel. A call without a channelType
// makes a text channel, and an empty categoryId is left out of the body rather than sent.
runtime::Task<Outcome> create_channel(Call& c) {
    const std::string server_id = c.args().text("serverId");
    std::string type = c.args().text("channelType");
    RestValue body{{"name", c.args().text("name")}, {"channelType", type.empty() ? std::string("text") : type}};
    const auto category = c.args().maybe_text("categoryId");
    if (category && !category->empty()) body["categoryId"] = *category;
    auto outcome = co_await post_channel(c, server_id, std::move(body));
    co_return outcome;
}

runtime::Task<Outcome> rename_channel(Call& c) {
    return request_for(c, Method::Patch, path("/channels/", c.args().text("conversationId")),
                       json_body("name", c.args().text("name")));
}

runtime::Task<Outcome> delete_channel(Call& c) {
    return request_for(c, Method::Delete, path("/channels/", c.args().text("conversationId")), {});
}

// Looks before it creates: the first channel flagged as an announcement channel answers with its
// id and nothing is posted. Failures of the look and of the POST end under different settings,
// Role::Lookup marking the first.
runtime::Task<Outcome> ensure_announcement_channel(Call& c) {
    const std::string server_id = c.args().text("serverId");
    auto fetching = fetch_server_without_members(c.client(), server_id);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    for (const auto& channel : rest_items(*detail, "channels"))
        if (flag_is_true(channel, "is_announcement")) co_return ok(api::value_get_string(channel, "id"));
    RestValue body{{"name", "announcements"}, {"channelType", "text"}};
    auto outcome = co_await post_channel(c, server_id, std::move(body));
    co_return outcome;
}

runtime::Task<Outcome> list_categories(Call& c) {
    auto fetching = fetch_server_without_members(c.client(), c.args().text("serverId"));
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    BackendArray out;
    for (const auto& category : rest_items(*detail, "categories"))
        if (category.is_object()) out.push_back(api::reshape_category(category));
    std::stable_sort(out.begin(), out.end(), api::category_before);
    co_return ok(std::move(out));
}

// The position has to be worked out from the categories already there, so the detail is read
// before the POST; if that read fails, nothing is created.
runtime::Task<Outcome> create_category(Call& c) {
    const std::string server_id = c.args().text("serverId");
    const std::string name = c.args().text("name");
    auto fetching = fetch_server_without_members(c.client(), server_id);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    const std::int64_t position = api::next_position(rest_items(*detail, "categories"));
    RestValue body{{"name", name}, {"position", position}};
    auto reply = co_await c.send(Method::Post, path("/servers/", server_id, "/categories"),
                                               std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(api::json_entity_id(*reply, "category"));
}

runtime::Task<Outcome> rename_category(Call&) { co_return message("Not supported yet"); }

runtime::Task<Outcome> delete_category(Call& c) {
    return request_for(c, Method::Delete, path("/categories/", c.args().text("categoryId")), {});
}

runtime::Task<Outcome> set_channel_category(Call& c) {
    const auto category = c.args().maybe_text("categoryId");
    // Starts from an explicit null, so a missing or empty categoryId takes the channel out of its
    // category. create_channel, by contrast, omits the key.
    RestValue body{{"categoryId", nullptr}};
    if (category && !category->empty()) body["categoryId"] = *category;
    // Sent only when the caller gave one; otherwise the body does not mention the position.
    if (const auto position = c.args().number("position")) body["position"] = api::saturating_i64(*position);
    return request_for(c, Method::Patch, path("/channels/", c.args().text("conversationId")), std::move(body));
}

// Swaps the channel with its neighbour among the channels of its kind; "up" is towards the top
// of the list, that is towards lower positions.
runtime::Task<Outcome> move_channel(Call& c) {
    const std::string channel_id = c.args().text("conversationId");
    // Any other direction, a missing one included, counts as down.
    const bool up = c.args().text("direction") == "up";
    // The call names just the channel, so its server is searched for first. The result has two
    // layers: an error when a request failed, and an empty optional when no server of the user
    // holds the channel.
    auto holding = co_await find_server_holding(c.client(), "channels", channel_id);
    if (!holding) co_return c.fail(std::move(holding.error()), Role::Lookup);
    if (!*holding) co_return message("Not a server channel");

    // Borrowed from the detail inside `holding`, as `moving` is too, so `holding` must stay
    // untouched until the end.
    const auto channels = rest_items((*holding)->detail, "channels");
    const RestValue* moving = api::find_by_id(channels, channel_id);
    if (!moving) co_return message("Not a server channel");
    if (pinned_to_top(*moving)) co_return message("System / announcements channels stay at the top");

    const std::string type = channel_type(*moving);
    // Copies, so sorting them leaves the borrowed list and `moving` as they are. A text channel
    // with a channel of another type between it and the next text channel therefore swaps with
    // that text channel.
    std::vector<RestValue> peers;
    for (const auto& channel : channels)
        if (channel_type(channel) == type && !pinned_to_top(channel)) peers.push_back(channel);
    // Peers with equal positions keep the server's order, which gives every peer a definite place
    // even when all positions are 0.
    std::stable_sort(peers.begin(), peers.end(), api::rest_position_before);

    const auto index = api::position_of_id(peers, api::value_get_string(*moving, "id"));
    if (!index) co_return message("Channel not found in list");
    // Already at the end it should move towards: a success without any request. A lone peer has
    // index 0 of size 1 and stops here in both directions, so `target` below neither wraps under 0
    // nor passes the end.
    if (up ? *index == 0 : *index + 1 >= peers.size()) co_return ok(nullptr);
    const std::size_t target = up ? *index - 1 : *index + 1;

    const std::int64_t a = rest_position(peers[*index]);
    // With peers at 3 and 5 and the second moving up, a is 5 and b is 3: the channel gets 3 and
    // its neighbour 5. If both stand at 0 with places 1 and 2 and the later one moves up, it gets
    // 1 and the neighbour 2.
    const std::int64_t b = rest_position(peers[target]);
    // Equal positions cannot be swapped; the list places, counted from 0, are written instead.
    const std::int64_t moving_to = a != b ? b : static_cast<std::int64_t>(target);
    const std::int64_t neighbour_to = a != b ? a : static_cast<std::int64_t>(*index);

    // The two writes go out in order, and the neighbour is touched only after the channel itself
    // was accepted; a refusal here leaves both where they were.
    auto first = co_await c.send(Method::Patch, path("/channels/", channel_id),
                                               json_body("position", moving_to));
    if (!first) co_return c.fail(std::move(first.error()));
    const std::string neighbour_id = api::value_get_string(peers[target], "id");
    auto second = co_await c.send(Method::Patch, path("/channels/", neighbour_id),
                                                json_body("position", neighbour_to));
    if (!second) co_return c.fail(std::move(second.error()));
    co_return ok(nullptr);
}

}  // namespace quorvane::dispatch_servers
