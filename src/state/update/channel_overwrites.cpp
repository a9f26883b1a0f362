// The channel permission overwrites of the server settings window: the grid of one channel's
// roles, each bit set to inherit, allow or deny by the segment the user picks, saved one role at
// a time.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/rules/permissions.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/panel_lines.hpp"
#include "state/update/overwrite_handlers.hpp"
#include "state/update/server_area.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;
using api::PermissionFlags;

// The grid opens on the role at position 0, else on the first role.
std::optional<std::string> first_grid_role(const std::vector<api::Role>& roles) {
    if (roles.empty()) return std::nullopt;
    auto it = std::ranges::find(roles, 0, &api::Role::position);
    return it == roles.end() ? roles.front().role_id : it->role_id;
}

enum OverwriteState : std::int32_t { Inherit = 0, Allow = 1, Deny = 2 };

// The masks with `bit` in the chosen state; none for a state the grid has no segment for.
std::optional<std::pair<std::uint32_t, std::uint32_t>> with_state(std::uint32_t allow, std::uint32_t deny,
                                                                  std::uint32_t bit, std::int32_t state) {
    switch (state) {
        case Inherit: return std::pair{allow & ~bit, deny & ~bit};
        case Allow: return std::pair{allow | bit, deny & ~bit};
        case Deny: return std::pair{allow & ~bit, deny | bit};
        default: return std::nullopt;
    }
}

Effect overwrite_refuse(ServersState& s, std::string text) {
    s.server_error = std::move(text);
    s.server_error_is_prompt = false;
    return Effect::none();
}

Effect overwrite_error_line(ServersState& s, const std::optional<client::Failure>& error) {
    if (error) s.server_error = status::roles_text(status::RolesCause::OverwriteNotSaved, *error);
    else s.server_error.reset();
    s.server_error_is_prompt = false;
    return Effect::none();
}

}  // namespace

Effect OverwriteHandlers::operator()(msg::OpenChannelOverwrites& m) {
    if (!can_call(state)) return Effect::none();
    s.overwrite_channel_id = m.channel_id;
    s.overwrite_role_id = first_grid_role(s.roles);
    s.overwrites.clear();
    s.overwrite_saves_waiting.clear();
    auto call = server_call(state, ServerTask::ListOverwrites);
    call.target_id = m.channel_id;
    return start(with(call, "conversationId", BackendValue(std::move(m.channel_id))));
}
Effect OverwriteHandlers::operator()(msg::CloseChannelOverwrites&) {
    s.overwrite_channel_id.reset();
    s.overwrite_role_id.reset();
    s.overwrites.clear();
    s.overwrite_saves_waiting.clear();
    return Effect::none();
}
Effect OverwriteHandlers::operator()(msg::OverwritesLoaded& m) {
    if (m.error) return overwrite_refuse(s, status::roles_text(status::RolesCause::OverwritesNotLoaded, *m.error));
    if (s.overwrite_channel_id != m.channel_id) return Effect::none();
    s.overwrites.clear();
    for (const auto& o : m.overwrites) {
        if (o.allow == 0 && o.deny == 0)
            s.overwrites.erase(o.role_id);
        else
            s.overwrites[o.role_id] = {o.allow, o.deny};
    }
    return Effect::none();
}
Effect OverwriteHandlers::operator()(msg::SelectOverwriteRole& m) {
    s.overwrite_role_id = std::move(m.role_id);
    return Effect::none();
}
Effect OverwriteHandlers::operator()(msg::SetOverwriteState& m) {
    if (!s.overwrite_channel_id || !s.overwrite_role_id) return Effect::none();
    // The backend keeps no bit for these: the change would be dropped on the way.
    if (static_cast<PermissionFlags>(m.bit) & api::permission::unstored) return Effect::none();
    const auto& role = *s.overwrite_role_id;
    auto it = s.overwrites.find(role);
    const auto current = it == s.overwrites.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
    const auto chosen = with_state(current.first, current.second, static_cast<std::uint32_t>(m.bit), m.state);
    // The segment already lit: nothing changes and nothing is saved.
    if (!chosen || *chosen == current) return Effect::none();
    const auto next = *chosen;
    if (next.first == 0 && next.second == 0)
        s.overwrites.erase(role);
    else
        s.overwrites[role] = next;
    if (!can_call(state)) return Effect::none();
    if (s.overwrite_save_running) {
        if (std::ranges::find(s.overwrite_saves_waiting, role) == s.overwrite_saves_waiting.end())
            s.overwrite_saves_waiting.push_back(role);
        return Effect::none();
    }
    return save_overwrite(role);
}
Effect OverwriteHandlers::operator()(msg::OverwriteSet& m) {
    s.overwrite_save_running = false;
    if (!m.error) {
        overwrite_error_line(s, m.error);
        if (s.overwrite_saves_waiting.empty() || !s.overwrite_channel_id || !can_call(state)) return Effect::none();
        const std::string role = s.overwrite_saves_waiting.front();
        s.overwrite_saves_waiting.erase(s.overwrite_saves_waiting.begin());
        return save_overwrite(role);
    }
    s.overwrite_saves_waiting.clear();
    overwrite_error_line(s, m.error);
    // The grid showed the refused change already: what the backend keeps comes back.
    if (!s.overwrite_channel_id || !can_call(state)) return Effect::none();
    auto call = server_call(state, ServerTask::ListOverwrites);
    call.target_id = *s.overwrite_channel_id;
    return start(with(call, "conversationId", BackendValue(*s.overwrite_channel_id)));
}

Effect OverwriteHandlers::save_overwrite(const std::string& role) {
    auto it = s.overwrites.find(role);
    const auto [allow, deny] = it == s.overwrites.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
    s.overwrite_save_running = true;
    auto call = server_call(state, ServerTask::SetOverwrite);
    with(call, "conversationId", BackendValue(*s.overwrite_channel_id));
    with(call, "targetType", BackendValue("role"));
    with(call, "targetId", BackendValue(role));
    with(call, "allow", BackendValue(static_cast<double>(allow)));
    return start(with(call, "deny", BackendValue(static_cast<double>(deny))));
}

}  // namespace quorvane::update
