// The role functions of the servers dispatcher.
#include <algorithm>
#include <array>
#include <vector>

#include "net/dispatch/servers/dispatch_servers_functions.hpp"
#include "records/channel_records.hpp"
#include "records/member_entry.hpp"
#include "records/rules/highest_position.hpp"
#include "records/rules/sort_orders.hpp"
#include "records/server_records.hpp"

namespace quorvane::dispatch_servers {

namespace {

// A new role's colour, by how many roles the server already has.
constexpr std::array<std::string_view, 8> role_colours{"#33FF66", "#88FFAA", "#00CC55", "#CCFF33",
                                                       "#66DD88", "#FAA61A", "#EB459E", "#ED4245"};

// A new role may send messages and nothing more: the backend's bit for sending.
constexpr std::int64_t new_role_bits = 16;

}  // namespace

// Answers the server's roles in the dispatcher's own shape and order. Entries of the backend's
// list that are not objects are skipped, so one odd entry doesn't fail the call.
runtime::Task<Outcome> list_roles(Call& c) {
    auto fetching = fetch_server_without_members(c.client(), c.args().text("serverId"));
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    BackendArray out;
    for (const auto& role : rest_items(*detail, "roles"))
        if (role.is_object()) out.push_back(api::reshape_role(role));
    // Sorted after reshaping, since role_before compares reshaped roles. The stable sort keeps
    // roles that compare equal in the order the backend sent them.
    std::stable_sort(out.begin(), out.end(), api::role_before);
    co_return ok(std::move(out));
}

// Reads the server before it posts, because the new role's colour and position both follow from
// the roles already there. If that read fails, nothing is created.
runtime::Task<Outcome> create_role(Call& c) {
    const std::string server_id = c.args().text("serverId");
    const std::string name = c.args().text("name");
    auto fetching = fetch_server_without_members(c.client(), server_id);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    const auto roles = rest_items(*detail, "roles");
    // The colour wraps round the table: a server with 3 roles gives index 3, "#CCFF33"; one with 9
    // gives 9 % 8 = 1, "#88FFAA".
    RestValue body{{"name", name},
                   {"color", role_colours[roles.size() % role_colours.size()]},
                   {"position", api::next_position(roles)},
                   {"permissions", new_role_bits}};
    auto reply =
        co_await c.send(Method::Post, path("/servers/", server_id, "/roles"), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(api::json_entity_id(*reply, "role"));
}

// Sends just the fields the caller gave. Each test asks whether the argument is there, not what it
// holds, so a permissions value of 0 is still sent.
runtime::Task<Outcome> update_role(Call& c) {
    const std::string role_id = c.args().text("roleId");
    RestValue body = RestValue::object();
    if (const auto name = c.args().maybe_text("name")) body["name"] = *name;
    if (const auto color = c.args().maybe_text("color")) body["color"] = *color;
    if (const auto permissions = c.args().number("permissions")) body["permissions"] = rest_mask(*permissions);
    // With no field to change the call succeeds without a request.
    if (body.empty()) co_return ok(nullptr);
    auto reply = co_await c.send(Method::Patch, path("/roles/", role_id), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(nullptr);
}

runtime::Task<Outcome> delete_role(Call& c) {
    auto reply = co_await c.send(Method::Delete, path("/roles/", c.args().text("roleId")));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(nullptr);
}

// Gives the member the role or takes it away, depending on what the member holds now. The request
// replaces the whole list of role ids, so the current list has to be read first.
runtime::Task<Outcome> toggle_role(Call& c) {
    const std::string server_id = c.args().text("serverId");
    const std::string user_id = c.args().text("userId");
    const std::string role_id = c.args().text("roleId");
    // The user id goes with the fetch because that one member's entry is still needed from the
    // detail.
    auto fetching = fetch_server_without_members(c.client(), server_id, user_id);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    const RestValue* member = api::find_member_by_user_id(rest_items(*detail, "members"), user_id);
    if (!member) co_return message("That user isn't a member of this server");

    std::vector<std::string> ids = api::json_role_ids(*member);
    // With ids a and b, toggling b sends a alone, while toggling c sends a, b and c.
    if (auto it = std::find(ids.begin(), ids.end(), role_id); it != ids.end())
        ids.erase(it);
    else
        ids.push_back(role_id);
    auto reply = co_await c.send(Method::Put,
                                               path(path("/servers/", server_id, "/members/"), user_id, "/roles"),
                                               json_body("roleIds", ids));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(nullptr);
}

// Swaps the role with its neighbour; "up" is towards higher positions, the everyone role (position
// 0) never moves and is never a neighbour.
runtime::Task<Outcome> move_role(Call& c) {
    const std::string role_id = c.args().text("roleId");
    const bool up = c.args().text("direction") == "up";
    // The caller names just the role, so the server that holds it has to be found first. The
    // result has two layers: a failed search is a failure, while a search that found no server is
    // answered with a message.
    auto holding = co_await find_server_holding(c.client(), "roles", role_id);
    if (!holding) co_return c.fail(std::move(holding.error()), Role::Lookup);
    if (!*holding) co_return message("Role not found");

    const auto roles = rest_items((*holding)->detail, "roles");
    const RestValue* moving = api::find_by_id(roles, role_id);
    if (!moving) co_return message("Role not found");
    if (rest_position(*moving) == 0) co_return message("The everyone role stays at the bottom");

    // The peers are copies, so sorting them leaves `moving`, which points at the role in the
    // detail's own list, as it was.
    std::vector<RestValue> peers;
    for (const auto& role : roles)
        if (rest_position(role) != 0) peers.push_back(role);
    std::stable_sort(peers.begin(), peers.end(), api::rest_position_before);

    // The index counts among the sorted peers, not in the backend's list, so the places next to it
    // are the neighbours by position.
    const auto index = api::position_of_id(peers, api::value_get_string(*moving, "id"));
    if (!index) co_return message("Role not found in list");
    // The highest role moved up, or the lowest moved down, has no neighbour on that side: the call
    // succeeds and sends nothing.
    if (up ? *index + 1 >= peers.size() : *index == 0) co_return ok(nullptr);
    const std::size_t target = up ? *index + 1 : *index - 1;

    // With positions 2 and 5, moving the lower role up gives it 5 and its neighbour 2. If both are
    // at 5, at indexes 0 and 1, the moving role gets 1 + 1 = 2 and the neighbour 0 + 1 = 1.
    const std::int64_t a = rest_position(peers[*index]);
    const std::int64_t b = rest_position(peers[target]);
    // Equal positions cannot be swapped; the list places are written instead, counted from 1
    // because 0 belongs to the everyone role.
    const std::int64_t moving_to = a != b ? b : static_cast<std::int64_t>(target) + 1;
    const std::int64_t neighbour_to = a != b ? a : static_cast<std::int64_t>(*index) + 1;

    // The swap takes two requests, one for each role. The second goes out only when the first has
    // succeeded.
    auto first =
        co_await c.send(Method::Patch, path("/roles/", role_id), json_body("position", moving_to));
    if (!first) co_return c.fail(std::move(first.error()));
    const std::string neighbour_id = api::value_get_string(peers[target], "id");
    auto second = co_await c.send(Method::Patch, path("/roles/", neighbour_id),
                                                json_body("position", neighbour_to));
    if (!second) co_return c.fail(std::move(second.error()));
    co_return ok(nullptr);
}

runtime::Task<Outcome> my_permissions(Call& c) {
    // The user's own id comes first: the fetch takes it, and the permissions are worked out for it
    // from the detail.
    const std::string me = co_await own_user_id_or_empty(c.client());
    auto fetching = fetch_server_without_members(c.client(), c.args().text("serverId"), me);
    auto detail = co_await std::move(fetching);
    if (!detail) co_return c.fail(std::move(detail.error()), Role::Lookup);
    const auto permissions = api::compute_server_permissions(*detail, me);
    BackendObject out;
    // The flags go out as a double, which holds whole numbers exactly up to 2 to the power of 53.
    out["permissions"] = static_cast<double>(permissions.flags);
    out["isOwner"] = permissions.is_owner;
    co_return ok(std::move(out));
}

}  // namespace quorvane::dispatch_servers
