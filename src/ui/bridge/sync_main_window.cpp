// The window root, the profile page and the two settings windows.
#include <QString>

#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/trust_store.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/qr_image.hpp"
#include "ui/rows/row_text.hpp"

namespace quorvane::ui {

namespace {

constexpr std::uint32_t manage_channels_bit = 4;
constexpr std::uint32_t kick_members_bit = 8;
constexpr std::uint32_t manage_roles_bit = 16;

QString noise_gate_text(float gate) {
    return gate <= 0.0005f ? QStringLiteral("Off") : QString::number(static_cast<double>(gate), 'f', 3);
}

QString friend_request_privacy_label(std::string_view value) {
    if (value == "nobody") return QStringLiteral("Nobody");
    if (value == "mutual_servers") return QStringLiteral("Shared servers only");
    return QStringLiteral("Everyone");
}

}  // namespace

void WindowSync::sync_main_window(const UiSnapshot& s) {
    sync_root(s);
    if (s.home) sync_home_views(*s.home, s.image_store);
    if (s.profile) sync_profile(*s.profile, *s.image_store);
    if (s.account) sync_account(*s.account, *s.image_store);
    if (s.server_settings) sync_server_settings(*s.server_settings, *s.image_store);
    write_two_way(s);
}

void WindowSync::write_two_way(const UiSnapshot& s) {
    for (std::size_t i = 0; i < two_way_count; ++i) {
        if (s.two_way[i]) window_.write_two_way(static_cast<TwoWay>(i), qs(*s.two_way[i]), s.two_way_marks[i]);
    }
}

void WindowSync::sync_root(const UiSnapshot& s) {
    auto& w = window_;
    w.write_app_screen(s.app_screen);
    w.write_auth_mode(s.auth_mode);
    w.write_auth_reset_code_sent(s.auth_reset_code_sent);
    w.write_auth_error(qs(s.auth_error));
    w.write_auth_input1_error(qs(s.auth_input1_error));
    w.write_auth_input2_error(qs(s.auth_input2_error));
    w.write_auth_input4_error(qs(s.auth_input4_error));
    w.write_auth_busy(s.auth_busy);
    w.write_verify_email_sent(s.verify_email_sent);
    w.write_verify_error(qs(s.verify_error));
    w.write_verify_busy(s.verify_busy);
    w.write_connection_status(qs(s.connection_status));
    w.write_app_version_line(qs(s.version_line));
    w.write_toast_text(qs(s.toast.value_or(std::string())));
    w.write_chat_scroll_request(static_cast<int>(s.chat_scroll_request));
    w.write_tray_available(s.tray_available);
}

void WindowSync::sync_profile(const ProfileSnapshot& p, const ImageStore&) {
    window_.write_profile_loading(p.loading);
    window_.write_profile_error(qs(p.error.value_or(std::string())));
}

void WindowSync::sync_account(const AccountSnapshot& a, const ImageStore& store) {
    auto& w = window_;
    const auto& me = a.own_user;
    w.write_account_initial(avatar_initial(me.display_name));
    w.write_account_avatar(images_.url_for(store, a.own_avatar_key));
    w.write_account_has_avatar(!a.own_avatar_key.empty());
    w.write_password_status(a.password_status ? qs(a.password_status->text) : QString());
    w.write_password_status_error(a.password_status && a.password_status->error);
    const RoleBadge badge = role_badge_label(me.role);
    w.write_account_badge(badge.text);
    w.write_account_badge_color(badge.fill);
    w.write_account_badge_text_color(badge.text_color);
    w.write_privacy_store_chat_history(me.store_chat_history);
    w.write_privacy_hide_online_status(me.hide_online_status);
    w.write_share_activity(a.share_activity);
    w.write_current_activity(qs(a.current_activity));
    w.write_pad_messages(a.pad_messages);
    w.write_privacy_friends_only_dms(me.friends_only_dms);
    w.write_privacy_discoverable(me.discoverable);
    w.write_friend_request_privacy_label(friend_request_privacy_label(me.friend_request_privacy));
    w.write_own_presence_label(presence_label(me.presence_status));
    w.write_account_is_staff(me.is_staff);
    w.input_devices_model().apply(build_device_items(a.input_devices, a.input_device));
    w.output_devices_model().apply(build_device_items(a.output_devices, a.output_device));
    w.write_noise_gate(static_cast<double>(a.noise_gate));
    w.write_noise_gate_text(noise_gate_text(a.noise_gate));
    w.write_ui_scale(static_cast<double>(a.ui_scale));
    w.write_about_version_line(QStringLiteral("Quorvane v") + qs(app_version));
    w.write_vault_dir(qs(crypto::vault_dir_text(crypto::app_data_dir(), me.user_id)));
}

void WindowSync::sync_server_settings(const ServerSettingsSnapshot& ss, const ImageStore& store) {
    auto& w = window_;
    const auto& s = ss.server;
    w.write_server_settings_name(qs(s.name));
    w.write_server_settings_initial(first_upper(s.name, u"#"));
    w.write_server_settings_icon(images_.url_for(store, s.icon_url));
    std::string summary = std::to_string(ss.channels.size()) + " channels · " + std::to_string(ss.members.size()) + " members";
    if (!s.custom_slug.empty()) summary += " · /" + s.custom_slug;
    w.write_server_settings_summary(qs(summary));
    w.write_server_settings_is_owner(s.is_owner);
    w.write_server_settings_is_staff(ss.own_is_staff);
    w.write_server_settings_status_is_error(false);
    w.write_server_settings_slug(qs(s.custom_slug));
    w.write_server_settings_can_manage_channels((ss.my_permissions & manage_channels_bit) != 0);
    w.write_server_settings_has_several_channels(ss.channels.size() >= 2);
    w.server_settings_channels_model().apply(build_channel_edit_items(ss.channels, {}, {}));
    w.server_settings_overwrite_roles_model().apply(build_overwrite_target_items(ss.roles, {}, {}));
    w.overwrite_grid_model().apply(build_overwrite_grid({}, {}));
    w.write_server_settings_can_manage_roles((ss.my_permissions & manage_roles_bit) != 0);
    w.write_server_settings_can_kick((ss.my_permissions & kick_members_bit) != 0);
    auto members = build_member_manage_items(ss.members, grantable_roles(ss.roles), {});
    for (auto& m : members) RowTraits<MemberManageItem>::fill_images(m, [&](const QString& k) { return images_.url_for(store, k); });
    w.server_settings_members_model().apply(std::move(members));
    w.role_list_model().apply(build_role_list_items(ss.roles, {}));
    w.write_editing_role_is_default(false);
    w.editing_role_permissions_model().apply({});
    w.write_server_invite_code_text(qs(s.invite_code));
}

}  // namespace quorvane::ui
