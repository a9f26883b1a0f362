/*
 * Turns server records and the local device list into the row structs that the settings windows
 * show. The functions keep no state: they read their arguments and return a new vector in input
 * order, mostly one row per record, while the two permission grids walk the shared label table
 * instead. Device rows also get a default entry in front and sometimes a missing device at the
 * end. Where a row can be marked as chosen or edited, an empty id means that no row is.
 */
#include "ui/rows/settings_rows.hpp"

#include <algorithm>

#include "media/audio_device_label.hpp"
#include "records/rules/permissions.hpp"
#include "ui/rows/row_text.hpp"

namespace quorvane::ui {

namespace {

// Asked both of the row itself and of the rows it could trade places with, so a fixed channel
// neither moves nor gives another channel a reason to move.
bool movable(const api::Channel& c) { return !c.is_system && !c.is_announcement; }
bool is_voice(const api::Channel& c) { return c.channel_type == "voice"; }

}  // namespace

std::vector<BotItem> build_bot_items(std::span<const api::Bot> bots) {
    std::vector<BotItem> out;
    out.reserve(bots.size());
    for (const auto& b : bots) out.push_back({.id = qs(b.bot_id), .display_name = qs(b.display_name), .username = qs(b.username)});
    return out;
}

std::vector<DeviceItem> build_device_items(std::span<const platform::AudioDeviceInfo> devices,
                                           const std::optional<std::string>& chosen) {
    std::vector<DeviceItem> out;
    // Room for the two rows that may join the devices: the default in front and a missing saved
    // device at the end.
    out.reserve(devices.size() + 2);
    out.push_back({.value = {}, .label = QStringLiteral("System default"), .selected = !chosen.has_value()});
    // An empty `at` compares unequal to every index, so with nothing chosen, or nothing found, no
    // device row below is selected.
    const auto at = chosen ? platform::find_chosen_device(devices, *chosen) : std::nullopt;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto& d = devices[i];
        // A device without a name is labelled by its id, so that its row is not blank.
        const auto& shown = d.name.empty() ? d.id : d.name;
        out.push_back({.value = qs(d.id), .label = qs(media::audio_device_label(shown)), .selected = at == i});
    }
    // A saved device that is not connected now stays the choice and says so.
    if (chosen && !at)
        out.push_back({.value = qs(*chosen), .label = qs(media::audio_device_label(*chosen)) + QStringLiteral(" (not found)"),
                       .selected = true});
    return out;
}

std::vector<ChannelEditItem> build_channel_edit_items(std::span<const api::Channel> channels,
                                                      std::string_view renaming_id, std::string_view overwrites_id) {
    std::vector<ChannelEditItem> out;
    out.reserve(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const auto& c = channels[i];
        // The channels come as one mixed sequence, but voice channels move only among voice
        // channels and the others only among the others. For text A, voice V, text B, row A can
        // move down because of B, although V stands between them, and V can move neither way.
        const auto same_list = [&](const api::Channel& o) { return movable(o) && is_voice(o) == is_voice(c); };
        const bool can_move = movable(c);
        const bool earlier = std::any_of(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(i), same_list);
        // On the last row the range starts at the end and is empty, so `later` is false there.
        const bool later = std::any_of(channels.begin() + static_cast<std::ptrdiff_t>(i) + 1, channels.end(), same_list);
        // The checks for an empty id keep a channel whose own id is empty from matching "nothing
        // is being edited".
        out.push_back({.id = qs(c.conversation_id), .name = qs(c.name), .can_move_down = can_move && later,
                       .can_move_up = can_move && earlier, .is_announcement = c.is_announcement,
                       .editing_overwrites = !overwrites_id.empty() && c.conversation_id == overwrites_id,
                       .renaming = !renaming_id.empty() && c.conversation_id == renaming_id,
                       .is_system = c.is_system, .is_voice = is_voice(c)});
    }
    return out;
}

std::vector<OverwriteTargetItem> build_overwrite_target_items(std::span<const api::Role> roles,
                                                              const OverwriteMap& overwrites, std::string_view chosen) {
    std::vector<OverwriteTargetItem> out;
    out.reserve(roles.size());
    for (const auto& r : roles) {
        // An entry counts by being there: a role stored with both masks zero still has an
        // overwrite.
        out.push_back({.name = qs(r.name), .id = qs(r.role_id), .has_overwrite = overwrites.contains(r.role_id),
                       .selected = !chosen.empty() && r.role_id == chosen});
    }
    return out;
}

std::vector<PermissionOverwriteItem> build_overwrite_grid(const OverwriteMap& overwrites, std::string_view chosen) {
    const auto entry = chosen.empty() ? overwrites.end() : overwrites.find(chosen);
    // No chosen role, or one without an entry, gives two zero masks, so the grid still has all its
    // rows, each in state 0.
    const auto [allow, deny] = entry == overwrites.end() ? std::pair<std::uint32_t, std::uint32_t>{} : entry->second;
    std::vector<PermissionOverwriteItem> out;
    for (const auto& p : api::permission_labels) {
        // State 1 is allowed, 2 is denied and 0 is neither. Allow is tested first and wins when
        // both masks hold the flag: with allow 1 and deny 3, flag 1 gives 1 and flag 2 gives 2.
        const int state = (allow & p.flag) != 0 ? 1 : (deny & p.flag) != 0 ? 2 : 0;
        out.push_back({.name = qs(p.label), .bit = static_cast<int>(p.flag), .state = state,
                       .locked = (api::permission::unstored & p.flag) != 0});
    }
    return out;
}

std::vector<RoleListItem> build_role_list_items(std::span<const api::Role> roles, std::string_view edited_id) {
    std::vector<RoleListItem> out;
    out.reserve(roles.size());
    for (const auto& r : roles) {
        out.push_back({.name = qs(r.name), .id = qs(r.role_id), .color = parse_hex_color(r.color),
                       .selected = !edited_id.empty() && r.role_id == edited_id});
    }
    return out;
}

std::vector<RolePermissionItem> build_role_permission_items(const api::Role& role) {
    std::vector<RolePermissionItem> out;
    for (const auto& p : api::permission_labels) {
        // `granted` and `locked` are independent: a locked permission still shows what the role's
        // own mask says.
        out.push_back({.name = qs(p.label), .bit = static_cast<int>(p.flag),
                       .granted = (static_cast<std::uint32_t>(role.permissions) & p.flag) != 0,
                       .locked = (api::permission::unstored & p.flag) != 0});
    }
    return out;
}

std::vector<api::Role> grantable_roles(std::span<const api::Role> roles) {
    std::vector<api::Role> out;
    // The roles are copied, so the result does not depend on the span staying alive.
    std::ranges::copy_if(roles, std::back_inserter(out), [](const api::Role& r) { return r.position != 0; });
    return out;
}

std::vector<MemberManageItem> build_member_manage_items(std::span<const api::Member> members,
                                                        std::span<const api::Role> grantable,
                                                        std::string_view chosen_member_id,
                                                        const RoleTogglePending& pending) {
    std::vector<MemberManageItem> out;
    out.reserve(members.size());
    for (const auto& m : members) {
        QList<RoleGrantItem> roles;
        for (const auto& r : grantable) {
            // Matched by role id, so two roles of one name are told apart.
            const bool granted = std::ranges::any_of(m.roles, [&](const api::RoleChip& c) { return c.role_id == r.role_id; });
            // An empty std::function throws when called, so it is tested first; without a callback
            // no role is pending.
            roles.push_back({.name = qs(r.name), .id = qs(r.role_id), .granted = granted,
                             .pending = pending && pending(m.user_id, r.role_id)});
        }
        // Ownership hides the roles, and "Member" stays only for someone with neither. The names
        // come from the member's own roles, not from `grantable`, in the order they are stored:
        // "Artist" and "Helper" give "Artist, Helper".
        QString summary = QStringLiteral("Member");
        if (m.is_owner) {
            summary = QStringLiteral("Owner");
        } else if (!m.roles.empty()) {
            QStringList names;
            for (const auto& c : m.roles) names.push_back(qs(c.name));
            summary = names.join(QStringLiteral(", "));
        }
        out.push_back({.roles = std::move(roles), .display_name = qs(m.display_name),
                       .initial = avatar_initial(m.display_name), .avatar_url = qs(m.avatar_image_url),
                       .role_summary = summary, .id = qs(m.user_id), .username = qs(m.username), .avatar = {},
                       .color = parse_hex_color(m.avatar_color), .is_owner = m.is_owner,
                       .selected = !chosen_member_id.empty() && m.user_id == chosen_member_id});
    }
    return out;
}

}  // namespace quorvane::ui
