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
    auth_username_error: w ? w.auth_username_error : ""
    auth_password_error: w ? w.auth_password_error : ""
    auth_email_error: w ? w.auth_email_error : ""
    auth_connection_status: w ? w.connection_status : ""
    auth_version_text: w ? w.app_version_line : ""
    auth_username: w ? w.auth_username : ""
    auth_password: w ? w.auth_password : ""
    auth_display_name: w ? w.auth_display_name : ""
    auth_email: w ? w.auth_email : ""
    auth_confirm_password: w ? w.auth_confirm_password : ""
    auth_code: w ? w.auth_code : ""

    onUsername_edited: (text) => { if (w) w.auth_username_edited(text); }
    onPassword_edited: (text) => { if (w) w.auth_password_edited(text); }
    onDisplay_name_edited: (text) => { if (w) w.auth_display_name_edited(text); }
    onEmail_edited: (text) => { if (w) w.auth_email_edited(text); }
    onConfirm_password_edited: (text) => { if (w) w.auth_confirm_password_edited(text); }
    onCode_edited: (text) => { if (w) w.auth_code_edited(text); }
    onSubmit: { if (w) w.submit_auth_form(); }
    onRetry: { if (w) w.retry_connection(); }
    onSet_mode: (mode) => { if (w) w.set_auth_mode(mode); }
}
