import QtQuick

// The screen a signed-in account with an unverified e-mail address must pass: first the address
// and "Send code", then the code and "Verify". It keeps nothing: the window links `email` and
// `code` both ways and binds the rest; each action leaves as one of the callbacks. The input of
// the stage shown has the keyboard, so the code can be typed as soon as it arrives.
Rectangle {
    id: gate

    property string email: ""
    property string code: ""
    property bool code_sent: false
    property bool busy: false
    property string error: ""

    signal email_edited(string text)
    signal code_edited(string text)
    signal send_code()
    signal submit_code()
    signal change_email()
    signal sign_out()

    // The gate's lengths are fixed: only the rows' fonts and radii follow the UI scale.
    readonly property int row_width: 316

    color: Theme.background

    Rectangle {
        objectName: "CardShadow"
        x: card.x + 2
        y: card.y + 2
        width: card.width
        height: card.height
        radius: 8
        color: Theme.shadow
    }

    Rectangle {
        id: card
        objectName: "GateCard"
        width: 380
        height: rows.implicitHeight
        x: Math.round((gate.width - width) / 2)
        y: Math.round((gate.height - height) / 2)
        color: Theme.panel
        border.width: 1
        border.color: Theme.border
        radius: 8
        clip: true

        Rectangle {
            width: 380
            height: 2
            color: Theme.accent
        }

        Column {
            id: rows
            x: 32
            width: gate.row_width
            topPadding: 32
            bottomPadding: 32
            spacing: 12

            Item {
                width: gate.row_width
                height: 40
                Image {
                    objectName: "GateLogo"
                    x: (parent.width - width) / 2
                    width: 40
                    height: 40
                    source: "qrc:/qt/qml/Quorvane/ui/auth/logo.png"
                    // Decoded near the size it is shown (the file is 1254 × 1254).
                    sourceSize: Qt.size(80, 80)
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                    Accessible.role: Accessible.Graphic
                }
            }
            Text {
                objectName: "GateTitle"
                width: gate.row_width
                text: "Verify your email"
                textFormat: Text.PlainText
                font.family: Theme.font_medium
                font.pixelSize: Theme.font_fixed_20
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "GateExplanation"
                width: gate.row_width
                text: gate.code_sent
                    ? "Enter the 6-digit code we sent to " + gate.email + "."
                    : "Quorvane now requires a verified email. Enter yours below to get a code."
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_fixed_13
                color: Theme.text_muted
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Loader {
                objectName: "GateEmailField"
                active: !gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: FieldCaption { width: gate.row_width; text: "EMAIL" }
            }
            Loader {
                objectName: "GateEmailInput"
                active: !gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: InputBox {
                    width: gate.row_width
                    text: gate.email
                    placeholder: "Your email address"
                    focus_on_open: true
                    busy: gate.busy
                    onEdited: (text) => gate.email_edited(text)
                    onAccepted: gate.send_code()
                }
            }
            Loader {
                objectName: "GateCodeField"
                active: gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: FieldCaption {
                    width: gate.row_width
                    text: "VERIFICATION CODE"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Loader {
                objectName: "GateCodeInput"
                active: gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: InputBox {
                    width: gate.row_width
                    text: gate.code
                    placeholder: "123456"
                    focus_on_open: true
                    digits_only: true
                    busy: gate.busy
                    onEdited: (text) => gate.code_edited(text)
                    onAccepted: gate.submit_code()
                }
            }
            Loader {
                objectName: "GateErrorLine"
                active: gate.error !== ""
                visible: active
                width: gate.row_width
                sourceComponent: ErrorLine { width: gate.row_width; text: gate.error }
            }
            Item { width: gate.row_width; height: 6 }
            Loader {
                objectName: "SendCodeButton"
                active: !gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: FilledButton {
                    width: gate.row_width
                    accent: true
                    label: "Send code"
                    enabled: !gate.busy
                    busy: gate.busy
                    onClicked: gate.send_code()
                }
            }
            Loader {
                objectName: "VerifyButton"
                active: gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: FilledButton {
                    width: gate.row_width
                    accent: true
                    label: "Verify"
                    enabled: !gate.busy && gate.code !== ""
                    busy: gate.busy
                    onClicked: gate.submit_code()
                }
            }
            Loader {
                objectName: "ChangeEmailPrompt"
                active: gate.code_sent
                visible: active
                width: gate.row_width
                sourceComponent: Item {
                    width: gate.row_width
                    implicitHeight: Math.max(hint.implicitHeight, change.implicitHeight)
                    Row {
                        x: (parent.width - width) / 2
                        height: parent.height
                        spacing: 6
                        Text {
                            id: hint
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Wrong address, or no code arrived?"
                            textFormat: Text.PlainText
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_fixed_12
                            color: Theme.text_muted
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        LinkText {
                            id: change
                            objectName: "ChangeEmailLink"
                            height: parent.height
                            text: "Change email"
                            onClicked: gate.change_email()
                        }
                    }
                }
            }
            Item { width: gate.row_width; height: 4 }
            Item {
                width: gate.row_width
                implicitHeight: log_out.implicitHeight
                LinkText {
                    id: log_out
                    objectName: "LogOutLink"
                    x: (parent.width - width) / 2
                    text: "Log out"
                    onClicked: gate.sign_out()
                }
            }
        }
    }
}
