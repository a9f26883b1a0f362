import QtQuick
import Quorvane

// The e-mail verification gate on the main window: its inputs follow the window's properties and
// each of its callbacks reaches the window's own. The window loads it by address, so the sign-in
// screen's first frame does not wait for the gate to be compiled.
EmailVerificationGate {
    required property MainWindow window_interface
    readonly property MainWindow w: window_interface

    email: w ? w.verify_email : ""
    code: w ? w.verify_code : ""
    code_sent: w ? w.verify_email_sent : false
    busy: w ? w.verify_busy : false
    error: w ? w.verify_error : ""
    onEmail_edited: (text) => { if (w) w.verify_email_edited(text); }
    onCode_edited: (text) => { if (w) w.verify_code_edited(text); }
    onSend_code: { if (w) w.resend_verification_email(); }
    onSubmit_code: { if (w) w.submit_verification_code(); }
    onChange_email: { if (w) w.change_verification_email(); }
    onSign_out: { if (w) w.gate_sign_out(); }
}
