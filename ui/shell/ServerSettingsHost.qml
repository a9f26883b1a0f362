import QtQuick

// The server settings screen on the main window: it hosts ServerSettingsWindow and connects its
// members to the window's properties and callbacks, which carry other names (the window's names
// are the bridge's). The six typed texts are bound like the rest: the callbacks that edit them
// set them at once. It adds no look of its own.
HostedLoader {
    source: Qt.resolvedUrl("ServerSettingsWindow.qml")
    leave: "server_settings_open_server_settings"

    bound: ({
        tab: "server_settings_tab", name: "server_settings_name", initial: "server_settings_initial",
        icon: "server_settings_icon", summary: "server_settings_summary", status: "server_settings_status",
        status_is_error: "server_settings_status_is_error", is_owner: "server_settings_is_owner",
        name_input: "server_settings_name_input", icon_busy: "server_settings_icon_busy",
        is_platform_admin: "server_settings_is_staff", custom_slug: "server_settings_slug",
        custom_slug_input: "server_settings_slug_input", channels: "server_settings_channels",
        has_several_channels: "server_settings_has_several_channels",
        can_manage_channels: "server_settings_can_manage_channels",
        new_channel_name: "server_settings_new_channel_name",
        new_channel_voice: "server_settings_new_channel_voice", rename_channel_name: "channel_rename_text",
        overwrite_channel_name: "overwrites_channel_name", overwrite_roles: "server_settings_overwrite_roles",
        overwrite_rows: "overwrite_grid", members: "server_settings_members",
        can_kick_members: "server_settings_can_kick", roles: "role_list",
        can_manage_roles: "server_settings_can_manage_roles", new_role_name: "new_role_name",
        role_name_input: "role_name_input", role_color: "editing_role_color",
        role_is_default: "editing_role_is_default", role_permissions: "editing_role_permissions",
        role_delete_pending: "role_delete_confirm", invite_code: "server_invite_code_text",
        invite_qr: "server_invite_qr", invite_qr_shown: "server_invite_qr_shown",
        delete_confirm_open: "server_delete_confirm", channel_delete_confirm_id: "channel_delete_confirm_id",
        channel_deleting_id: "channel_deleting_id", deleting: "server_deleting",
        invites_paused: "server_invites_paused", invites_paused_busy: "server_invites_paused_busy",
        transfer_busy: "server_transfer_busy"
    })

    forwarded: ({
        back_clicked: "server_settings_open_server_settings", select_tab: "set_server_settings_tab",
        name_edited: "server_name_changed", save_name_clicked: "rename_server",
        pick_icon_clicked: "pick_server_icon", remove_icon_clicked: "remove_server_icon",
        custom_slug_edited: "custom_slug_changed", save_custom_slug_clicked: "set_custom_slug",
        clear_custom_slug_clicked: "clear_custom_slug",
        new_channel_name_edited: "server_settings_new_channel_name_changed",
        toggle_new_channel_voice: "close_server_settings_2",
        create_channel_clicked: "server_settings_create_channel",
        start_channel_rename: "server_settings_pair_action",
        rename_channel_name_edited: "server_settings_input1_changed",
        save_channel_name_clicked: "rename_channel", cancel_channel_rename: "server_settings_action2",
        move_channel_up: "server_settings_input2_changed", move_channel_down: "server_settings_input3_changed",
        delete_channel_clicked: "delete_channel", open_overwrites: "open_channel_overwrites",
        select_overwrite_role: "server_settings_input4_changed", set_overwrite_state_clicked: "set_overwrite_state",
        close_overwrites: "server_settings_action3", kick_member_clicked: "kick_member",
        mute_member_clicked: "mute_member", unmute_member_clicked: "unmute_member",
        pick_member_role: "select_role", toggle_member_role_clicked: "toggle_member_role",
        new_role_name_edited: "new_role_name_changed", create_role_clicked: "create_role",
        edit_role: "role_name_changed", close_role_editor: "role_editor_action1",
        role_name_edited: "role_color_changed", save_role_clicked: "save_role", set_role_color: "move_role",
        toggle_role_permission: "set_role_permission", request_role_delete: "role_editor_input_changed",
        cancel_role_delete: "role_editor_action2", delete_role_clicked: "delete_role",
        copy_invite_code_clicked: "copy_invite_code",
        copy_invite_link_clicked: "server_settings_copy_invite_link",
        regenerate_invite_clicked: "regenerate_invite_code", show_invite_qr: "set_member_panel_tab_1",
        hide_invite_qr: "set_member_panel_tab_0", toggle_delete_confirm: "server_settings_action1",
        delete_server_clicked: "delete_server", ask_delete_channel: "ask_delete_channel",
        toggle_invites_paused: "set_invites_paused", transfer_ownership_clicked: "transfer_ownership"
    })
}
