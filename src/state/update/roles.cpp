// Roles of the server settings window; its channel permission overwrites are
// channel_overwrites.cpp.
#include "records/rules/permissions.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/roles.hpp"
#include "state/panel_lines.hpp"
#include "state/update/area.hpp"
#include "state/update/overwrite_handlers.hpp"
#include "state/update/server_area.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;
using api::PermissionFlags;

// Handlers for role messages, visited by reduce_roles. Those that change a role on the backend
// check can_call, build a call and start it; the answer comes back later as RoleCreated,
// RoleUpdated or MemberRoleToggled, and an error in it ends in refuse. The other handlers only
// edit the window's state and return no effect.
struct RolesHandlers {
    AppState& state;
    // Bound from state, so it must stay declared after it: members are initialised in declaration
    // order.
    ServersState& s = state.servers;

    // --- Roles.

    Effect operator()(msg::NewRoleNameChanged& m) {
        s.new_role_name = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::CreateRole&) {
        if (!can_call(state) || !s.selected_server_id) return Effect::none();
        // A name of blanks alone trims to empty and sends nothing. The typed text stays in the
        // field until RoleCreated reports success, so a refused name can be corrected.
        std::string name = trimmed(s.new_role_name);
        if (name.empty()) return Effect::none();
        auto call = server_call(state, ServerTask::CreateRole);
        with(call, "serverId", BackendValue(*s.selected_server_id));
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::RoleCreated& m) {
        if (m.error) return refuse(status::roles_text(status::RolesCause::RoleNotCreated, *m.error));
        s.new_role_name.clear();
        state.set_toast(ToastCause::RoleCreated);
        return Effect::none();
    }
    Effect operator()(msg::EditRole& m) {
        // The lookup needs m.role_id, so it runs before the id is moved into editing_role_id.
        if (const api::Role* role = find_role(m.role_id)) s.role_name_input = role->name;
        s.editing_role_id = std::move(m.role_id);
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::RoleNameInputChanged& m) {
        s.role_name_input = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::CloseRoleEditor&) {
        s.editing_role_id.reset();
        s.role_name_input.clear();
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::SaveRole&) {
        if (!can_call(state) || !s.editing_role_id) return Effect::none();
        std::string name = trimmed(s.role_name_input);
        if (name.empty()) return Effect::none();
        // The id is copied, not moved out: the editor stays open on this role after the save.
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
        // XOR flips just the asked bits: mask 5 with bit 4 gives 1. A second flip before the roles
        // are delivered starts from the pending 1, not the delivered 5, and gives 5 again.
        const PermissionFlags next = current ^ bits;
        // Stored before m.role_id is moved into the call below.
        s.pending_role_permissions[m.role_id] = next;
        auto call = update_role(std::move(m.role_id), ServerTask::UpdateRolePermissions);
        // The whole mask is sent, not the flipped bit. A double holds integers exactly up to 2^53.
        return start(with(call, "permissions", BackendValue(static_cast<double>(next))));
    }
    Effect operator()(msg::RoleUpdated& m) {
        // Success keeps the pending mask, so a further flip still builds on what was sent.
        if (!m.error) return Effect::none();
        // A refused change is not coming: the next flip starts from the delivered mask again.
        if (m.permission_role_id) s.pending_role_permissions.erase(*m.permission_role_id);
        using C = status::RolesCause;
        return refuse(status::roles_text(m.deletion ? C::RoleNotDeleted : C::RoleNotChanged, *m.error));
    }
    Effect operator()(msg::AskDeleteRole& m) {
        s.confirm_delete_role_id = std::move(m.role_id);
        return Effect::none();
    }
    Effect operator()(msg::CancelDeleteRole&) {
        s.confirm_delete_role_id.reset();
        return Effect::none();
    }
    Effect operator()(msg::DeleteRole& m) {
        if (!can_call(state)) return Effect::none();
        s.confirm_delete_role_id.reset();
        // Compared while m.role_id still holds its value. The editor closes without waiting for
        // the answer, and a refused deletion does not reopen it.
        if (s.editing_role_id == m.role_id) s.editing_role_id.reset();
        auto call = update_role(std::move(m.role_id), ServerTask::DeleteRole);
        return start(std::move(call));
    }
    Effect operator()(msg::SelectRole& m) {
        // With the flyout open for "u1", another "u1" closes it, while "u2" moves it to that user.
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
        // Both ids are copied here because the arguments below move them out of the message.
        call.target_id = m.user_id;
        call.value = m.role_id;
        with(call, "serverId", BackendValue(*s.selected_server_id));
        with(call, "userId", BackendValue(std::move(m.user_id)));
        return start(with(call, "roleId", BackendValue(std::move(m.role_id))));
    }
    Effect operator()(msg::MemberRoleToggled& m) {
        // Erased before the error is looked at, so a refused change frees the chip too. The key
        // must be built as in ToggleMemberRole, or the chip would stay blocked.
        s.pending_role_toggles.erase(role_toggle_key(m.user_id, m.role_id));
        if (m.error) return refuse(status::roles_text(status::RolesCause::MemberRoleNotChanged, *m.error));
        state.set_toast(ToastCause::RoleUpdated);
        return Effect::none();
    }

    // --- Helpers.

    Effect refuse(std::string text) {
        s.server_error = std::move(text);
        // Cleared so that a flag left by an earlier prompt does not apply to this error.
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    // Null when no role has the id. The pointer leads into s.roles, so it must not be kept past a
    // change to that list.
    const api::Role* find_role(std::string_view id) const {
        auto it = std::ranges::find(s.roles, id, &api::Role::role_id);
        return it == s.roles.end() ? nullptr : &*it;
    }
    // Common start of the calls on an existing role; the caller adds its own fields and starts it.
    // It does not check can_call, so callers do that first.
    job::Call<ServerTask> update_role(std::string role_id, ServerTask task) {
        auto call = server_call(state, task);
        call.target_id = role_id;
        with(call, "roleId", BackendValue(std::move(role_id)));
        return call;
    }
};

//! The channel overwrites' handlers compile in channel_overwrites.cpp.
struct AllRoleHandlers : RolesHandlers, OverwriteHandlers {
    using RolesHandlers::operator();
    using OverwriteHandlers::operator();
};

}  // namespace

// Each inner brace binds one base to the same state. The visit passes msg as an lvalue this
// function owns, which lets handlers move strings out of it. A message type that no handler
// accepts fails to compile.
Effect reduce_roles(AppState& state, RolesMsg msg) { return std::visit(AllRoleHandlers{{state}, {state}}, msg); }

}  // namespace quorvane::update
