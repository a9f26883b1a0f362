import QtQuick
import Quorvane

// The sign-in screen on the main window: its inputs follow the window's properties, its six
// texts are the window's two-way texts, and each of its callbacks reaches the window's own.
// Once the window interface is gone, every binding reads its default and every call does nothing.
SignInScreen {
    id: host
    required property MainWindow window_interface
    readonly property MainWindow w: window_interface

    auth_mode: w ? w.auth_mode : 0
    auth_busy: w ? w.auth_busy : false
    auth_reset_code_sent: w ? w.auth_reset_code_sent : false
    auth_error: w ? w.auth_error : ""
    auth_retry: w ? w.auth_retry : false
    auth_username_error: w ? w.auth_input1_error : ""
    auth_password_error: w ? w.auth_input2_error : ""
    auth_email_error: w ? w.auth_input4_error : ""
    auth_connection_status: w ? w.connection_status : ""
    auth_version_text: w ? w.app_version_line : ""
    auth_username: w ? w.auth_input1_text : ""
    auth_password: w ? w.auth_input2_text : ""
    auth_display_name: w ? w.auth_input3_text : ""
    auth_email: w ? w.auth_input4_text : ""
    auth_confirm_password: w ? w.auth_input5_text : ""
    auth_code: w ? w.auth_input6_text : ""

    onUsername_edited: (text) => { if (w) w.auth_input1_changed(text); }
    onPassword_edited: (text) => { if (w) w.auth_input2_changed(text); }
    onDisplay_name_edited: (text) => { if (w) w.auth_input3_changed(text); }
    onEmail_edited: (text) => { if (w) w.auth_input4_changed(text); }
    onConfirm_password_edited: (text) => { if (w) w.auth_input5_changed(text); }
    onCode_edited: (text) => { if (w) w.auth_input6_changed(text); }
    onSubmit: { if (w) w.submit_auth_form(); }
    onRetry: { if (w) w.sign_in_view_action(); }
    onSet_mode: (mode) => { if (w) w.set_auth_mode(mode); }
}
