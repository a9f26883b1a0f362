#pragma once
// The rows of the user-settings and server-settings windows.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/audio_input.hpp"
#include "records/channel_records.hpp"
#include "records/member.hpp"
#include "records/report_bot_records.hpp"
#include "ui/window/main_window_rows.hpp"

namespace quorvane::ui {

//! A channel's overwrites by role id: (allow mask, deny mask).
using OverwriteMap = std::map<std::string, std::pair<std::uint32_t, std::uint32_t>, std::less<>>;

std::vector<BotItem> build_bot_items(std::span<const api::Bot> bots);
//! "System default" first, then one row per device: its id is the row's value, so two devices of
//! one name are two choices. The chosen row is the one `platform::find_chosen_device` finds.
std::vector<DeviceItem> build_device_items(std::span<const platform::AudioDeviceInfo> devices,
                                           const std::optional<std::string>& chosen);
std::vector<ChannelEditItem> build_channel_edit_items(std::span<const api::Channel> channels,
                                                      std::string_view renaming_id, std::string_view overwrites_id);
std::vector<OverwriteTargetItem> build_overwrite_target_items(std::span<const api::Role> roles,
                                                              const OverwriteMap& overwrites, std::string_view chosen);
std::vector<PermissionOverwriteItem> build_overwrite_grid(const OverwriteMap& overwrites, std::string_view chosen);
std::vector<RoleListItem> build_role_list_items(std::span<const api::Role> roles, std::string_view edited_id);
std::vector<RolePermissionItem> build_role_permission_items(const api::Role& role);
//! Roles other than the default one (position 0), in role order.
std::vector<api::Role> grantable_roles(std::span<const api::Role> roles);
//! `pending` tells which member's role is being granted or taken right now.
using RoleTogglePending = std::function<bool(std::string_view user_id, std::string_view role_id)>;
std::vector<MemberManageItem> build_member_manage_items(std::span<const api::Member> members,
                                                        std::span<const api::Role> grantable,
                                                        std::string_view chosen_member_id,
                                                        const RoleTogglePending& pending = {});

}  // namespace quorvane::ui
