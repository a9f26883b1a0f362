import QtQuick

// The user settings screen on the main window: it hosts UserSettingsWindow, binds each of its
// properties to the window property of the same name and forwards each of its callbacks to the
// window callback of the same name. It has no look of its own.
HostedLoader {
    id: host
    source: "qrc:/qt/qml/Quorvane/UserSettingsWindow.qml"
    leave: "user_settings_action4"

    function same(names) {
        const table = {};
        for (const n of names) table[n] = n;
        return table;
    }

    bound: same([
        // two-way texts
        "profile_edit_display_name", "profile_edit_status_message", "profile_edit_bio", "password_current_text",
        "password_new_text", "account_input3_text", "bot_name", "bot_input_text",
        // one-way
        "user_settings_tab", "account_color", "account_initial", "account_avatar", "account_has_avatar",
        "account_avatar_busy", "profile_save_status", "profile_save_status_error", "profile_edit_color_index",
        "account_badge", "account_badge_color", "account_badge_text_color", "account_is_staff", "own_presence_label",
        "password_status", "password_status_error", "privacy_store_chat_history", "privacy_hide_online_status",
        "privacy_friends_only_dms", "privacy_discoverable", "friend_request_privacy_label", "pad_messages",
        "share_activity", "current_activity", "bots", "bot_token", "bot_status", "bot_status_error", "input_devices",
        "output_devices", "noise_gate", "noise_gate_text", "ui_scale", "update_status", "update_ready", "ping_status",
        "vault_dir", "about_version_line", "profile_save_busy", "privacy_status", "privacy_status_error",
        "update_busy"])

    forwarded: same([
        "set_user_settings_tab", "user_settings_action4", "profile_input1_changed", "profile_input2_changed",
        "profile_input3_changed", "profile_input4_changed", "save_profile", "pick_avatar_image", "remove_avatar_image",
        "account_input1_changed", "account_input2_changed", "account_input3_changed", "change_password",
        "sign_out_other_sessions", "settings_sign_out", "set_presence_status", "send_presence_heartbeat",
        "settings_copy_text", "set_privacy_flag1", "set_privacy_flag2", "set_privacy_flag3", "set_privacy_flag4",
        "toggle_store_chat_history", "user_settings_action1", "user_settings_action2", "user_settings_action3",
        "load_my_bots", "bot_name_changed", "bot_input_changed", "create_bot", "regenerate_bot_token", "destroy_bot",
        "invite_bot_to_server", "voice_setting_input1_changed", "voice_setting_input2_changed", "set_noise_gate",
        "set_ui_scale", "check_for_updates", "restart_and_install_update"])
}
