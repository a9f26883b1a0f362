/*
 * Steps a setting to its next value through small lookup tables, and counts staff with the shared
 * role test from staff.hpp.
 */
#include "records/rules/setting_cycles.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "records/rules/staff.hpp"

namespace quorvane::api {

namespace {

using Step = std::pair<std::string_view, std::string_view>;

// Returns the partner of the first matching row, or `otherwise` when no row matches.
std::string next_in(std::span<const Step> steps, std::string_view current, std::string_view otherwise) {
    for (const auto& [from, to] : steps) {
        if (from == current) return std::string(to);
    }
    return std::string(otherwise);
}

// The last value of each cycle has no row: "invisible" finds no match and gets the fallback
// "online", which closes the loop. The fallback passed in must therefore stay the cycle's first
// value.
constexpr std::array<Step, 3> presence_steps{{{"online", "idle"}, {"idle", "dnd"}, {"dnd", "invisible"}}};
constexpr std::array<Step, 2> privacy_steps{{{"everyone", "mutual_servers"}, {"mutual_servers", "nobody"}}};

}  // namespace

std::string next_presence_status(std::string_view current) { return next_in(presence_steps, current, "online"); }

std::string next_request_privacy(std::string_view current) { return next_in(privacy_steps, current, "everyone"); }

std::size_t count_staff_users(std::span<const AdminUser> users) {
    return static_cast<std::size_t>(
        std::ranges::count_if(users, [](const AdminUser& u) { return is_staff_role(u.role); }));
}

}  // namespace quorvane::api
