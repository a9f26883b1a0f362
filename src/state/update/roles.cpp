// Roles and channel permission overwrites of the server settings window.
#include "records/rules/permissions.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/roles.hpp"
#include "state/update/area.hpp"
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

// Inherit -> Allow -> Deny -> Inherit for the bits of `bit`.
std::pair<std::uint32_t, std::uint32_t> cycled(std::uint32_t allow, std::uint32_t deny, std::uint32_t bit) {
    if (allow & bit) return {allow & ~bit, deny | bit};
    if (deny & bit) return {allow, deny & ~bit};
    return {allow | bit, deny & ~bit};
}

struct RolesHandlers {
    AppState& state;
    ServersState& s = state.servers;

    // --- Channel permission overwrites.

    Effect operator()(msg::OpenChannelOverwrites& m) {
        if (!can_call(state)) return Effect::none();
        s.overwrite_channel_id = m.channel_id;
        s.overwrite_role_id = first_grid_role(s.roles);
        s.overwrites.clear();
        s.overwrite_saves_waiting.clear();
        auto call = server_call(state, ServerTask::ListOverwrites);
        call.target_id = m.channel_id;
        return start(with(call, "conversationId", BackendValue(std::move(m.channel_id))));
    }
    Effect operator()(msg::CloseChannelOverwrites&) {
        s.overwrite_channel_id.reset();
        s.overwrite_role_id.reset();
        s.overwrites.clear();
        s.overwrite_saves_waiting.clear();
        return Effect::none();
    }
    Effect operator()(msg::OverwritesLoaded& m) {
        if (m.error) return refuse(*m.error);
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
    Effect operator()(msg::SelectOverwriteRole& m) {
        s.overwrite_role_id = std::move(m.role_id);
        return Effect::none();
    }
    Effect operator()(msg::CycleOverwrite& m) {
        if (!s.overwrite_channel_id || !s.overwrite_role_id) return Effect::none();
        // The backend keeps no bit for these: the change would be dropped on the way.
        if (static_cast<PermissionFlags>(m.bit) & api::permission::unstored) return Effect::none();
        const auto& role = *s.overwrite_role_id;
        auto it = s.overwrites.find(role);
        const auto [allow, deny] = it == s.overwrites.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
        const auto next = cycled(allow, deny, static_cast<std::uint32_t>(m.bit));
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
    Effect operator()(msg::OverwriteSet& m) {
        s.overwrite_save_running = false;
        if (!m.error) {
            error_line(m.error);
            if (s.overwrite_saves_waiting.empty() || !s.overwrite_channel_id || !can_call(state)) return Effect::none();
            const std::string role = s.overwrite_saves_waiting.front();
            s.overwrite_saves_waiting.erase(s.overwrite_saves_waiting.begin());
            return save_overwrite(role);
        }
        s.overwrite_saves_waiting.clear();
        error_line(m.error);
        // The grid showed the refused change already: what the backend keeps comes back.
        if (!s.overwrite_channel_id || !can_call(state)) return Effect::none();
        auto call = server_call(state, ServerTask::ListOverwrites);
        call.target_id = *s.overwrite_channel_id;
        return start(with(call, "conversationId", BackendValue(*s.overwrite_channel_id)));
    }

    // --- Roles.

    Effect operator()(msg::NewRoleNameChanged& m) {
        s.new_role_name = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::CreateRole&) {
        if (!can_call(state) || !s.selected_server_id) return Effect::none();
        std::string name = trimmed(s.new_role_name);
        if (name.empty()) return Effect::none();
        auto call = server_call(state, ServerTask::CreateRole);
        with(call, "serverId", BackendValue(*s.selected_server_id));
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::RoleCreated& m) {
        if (m.error) return refuse(*m.error);
        s.new_role_name.clear();
        state.set_toast("Role created");
        return Effect::none();
    }
    Effect operator()(msg::EditRole& m) {
        if (const api::Role* role = find_role(m.role_id)) s.role_name_input = role->name;
        s.editing_role_id = std::move(m.role_id);
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::RoleNameInputChanged& m) {
        s.role_name_input = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::RoleEditorAction1&) {
        s.editing_role_id.reset();
        s.role_name_input.clear();
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::SaveRole&) {
        if (!can_call(state) || !s.editing_role_id) return Effect::none();
        std::string name = trimmed(s.role_name_input);
        if (name.empty()) return Effect::none();
        auto call = update_role(*s.editing_role_id, ServerTask::UpdateRole);
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::SetRoleColor& m) {
        if (!can_call(state)) return Effect::none();
        auto call = update_role(std::move(m.role_id), ServerTask::UpdateRole);
        return start(with(call, "color", BackendValue(std::move(m.color))));
    }
    Effect operator()(msg::SetRolePermission& m) {
        if (!can_call(state)) return Effect::none();
        const api::Role* role = find_role(m.role_id);
        if (!role) return Effect::none();
        const auto bits = static_cast<PermissionFlags>(m.bit);
        // A switch the backend cannot store would be sent, dropped and reported as done.
        if (bits & api::permission::unstored) return refuse("This permission can't be changed");
        // Built on the mask sent last for this role, so two quick flips do not undo each other.
        auto pending = s.pending_role_permissions.find(m.role_id);
        const PermissionFlags current = pending == s.pending_role_permissions.end() ? role->permissions : pending->second;
        const PermissionFlags next = current ^ bits;
        s.pending_role_permissions[m.role_id] = next;
        auto call = update_role(std::move(m.role_id), ServerTask::UpdateRolePermissions);
        return start(with(call, "permissions", BackendValue(static_cast<double>(next))));
    }
    Effect operator()(msg::RoleUpdated& m) {
        if (!m.error) return Effect::none();
        // A refused change is not coming: the next flip starts from the delivered mask again.
        if (m.permission_role_id) s.pending_role_permissions.erase(*m.permission_role_id);
        return refuse(*m.error);
    }
    Effect operator()(msg::AskDeleteRole& m) {
        s.confirm_delete_role_id = std::move(m.role_id);
        return Effect::none();
    }
    Effect operator()(msg::RoleEditorAction2&) {
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::DeleteRole& m) {
        if (!can_call(state)) return Effect::none();
        s.confirm_delete_role_id.reset();
        if (s.editing_role_id == m.role_id) s.editing_role_id.reset();
        auto call = update_role(std::move(m.role_id), ServerTask::DeleteRole);
        return start(std::move(call));
    }
    Effect operator()(msg::SelectRole& m) {
        if (s.role_flyout_id == m.user_id)
            s.role_flyout_id.reset();
        else
            s.role_flyout_id = std::move(m.user_id);
        return Effect::none();
    }
    Effect operator()(msg::ToggleMemberRole& m) {
        if (!can_call(state) || !s.selected_server_id) return Effect::none();
        // A chip whose change is under way takes no second click: it would undo the first.
        if (!s.pending_role_toggles.insert(role_toggle_key(m.user_id, m.role_id)).second) return Effect::none();
        auto call = server_call(state, ServerTask::ToggleRole);
        call.target_id = m.user_id;
        call.value = m.role_id;
        with(call, "serverId", BackendValue(*s.selected_server_id));
        with(call, "userId", BackendValue(std::move(m.user_id)));
        return start(with(call, "roleId", BackendValue(std::move(m.role_id))));
    }
    Effect operator()(msg::MemberRoleToggled& m) {
        s.pending_role_toggles.erase(role_toggle_key(m.user_id, m.role_id));
        if (m.error) return refuse(*m.error);
        state.set_toast("Role updated");
        return Effect::none();
    }

    // --- Helpers.

    //! Saves the open channel's overwrite of `role` as the grid shows it now.
    Effect save_overwrite(const std::string& role) {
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

    Effect refuse(std::string text) {
        s.server_error = std::move(text);
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    Effect error_line(std::optional<std::string>& error) {
        if (error) s.server_error = std::move(error);
        else s.server_error.reset();
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    const api::Role* find_role(std::string_view id) const {
        auto it = std::ranges::find(s.roles, id, &api::Role::role_id);
        return it == s.roles.end() ? nullptr : &*it;
    }
    job::Call<ServerTask> update_role(std::string role_id, ServerTask task) {
        auto call = server_call(state, task);
        call.target_id = role_id;
        with(call, "roleId", BackendValue(std::move(role_id)));
        return call;
    }
};

}  // namespace

Effect reduce_roles(AppState& state, RolesMsg msg) { return std::visit(RolesHandlers{state}, msg); }

}  // namespace quorvane::update
