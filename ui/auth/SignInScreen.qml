import QtQuick

// The sign-in form: sign in (mode 0), create an account (1) or reset a forgotten password (2).
// It owns no state: its host binds the inputs and links the six texts to the main window, and
// every action leaves as one of the callbacks. It only decides what shows and whether the main
// button may be pressed; checking the entries is the application's.
Rectangle {
    id: screen

    property int auth_mode: 0
    property bool auth_busy: false
    property bool auth_reset_code_sent: false
    property string auth_error: ""
    // The error is a connection failure, which Retry answers; a refusal of what was typed is not.
    property bool auth_retry: false
    property string auth_username_error: ""
    property string auth_password_error: ""
    property string auth_email_error: ""
    property string auth_connection_status: ""
    property string auth_version_text: ""
    property string auth_username: ""
    property string auth_password: ""
    property string auth_display_name: ""
    property string auth_email: ""
    property string auth_confirm_password: ""
    property string auth_code: ""

    signal username_edited(string text)
    signal password_edited(string text)
    signal display_name_edited(string text)
    signal email_edited(string text)
    signal confirm_password_edited(string text)
    signal code_edited(string text)
    signal submit()
    signal retry()
    signal set_mode(int mode)

    readonly property bool resetting: auth_mode === 2
    readonly property bool code_stage: resetting && auth_reset_code_sent
    // Only emptiness counts here: formats, lengths and equality are the application's to judge.
    readonly property bool form_valid: resetting
        ? auth_email !== "" && (!auth_reset_code_sent || (auth_code !== "" && auth_password !== "" && auth_confirm_password !== ""))
        : auth_username !== "" && auth_password !== "" && (auth_mode !== 1 || auth_email !== "")
    readonly property bool can_submit: !auth_busy && form_valid
    readonly property real row_width: 420 - 64 * UiScale.scale

    // The texts of each mode: sign in, sign up, reset before and after the code is sent.
    readonly property var texts: [
        {title: "Welcome back", subtitle: "Sign in to continue your conversations.", button: "Log in",
         prompt: "Need an account?", link: "Sign up"},
        {title: "Create an account", subtitle: "Join Quorvane \u2014 private chats, servers, and calls.",
         button: "Create account", prompt: "Already have an account?", link: "Log in"},
        {title: "Reset password", subtitle: "We'll email a 6-digit code to your verified address.",
         button: "Send reset code", prompt: "Remembered it?", link: "Back to log in"},
        {title: "Reset password", subtitle: "Enter the code we emailed you and pick a new password.",
         button: "Set new password", prompt: "Remembered it?", link: "Back to log in"},
    ]
    readonly property var current: texts[resetting ? (auth_reset_code_sent ? 3 : 2) : (auth_mode === 1 ? 1 : 0)]

    function mode_link_target() { return auth_mode === 0 ? 1 : 0; }

    // The field the user types into first has the keyboard when the screen opens: the user name,
    // else (resetting) the e-mail address; the code field takes it whenever it comes. A field that
    // comes back after a change of mode starts without it.
    readonly property string first_field: resetting ? (auth_reset_code_sent ? "code" : "email") : "username"
    property bool opening: true
    Component.onCompleted: Qt.callLater(() => { screen.opening = false; })

    color: Theme.background
    implicitWidth: 420
    implicitHeight: card.height

    // The card stays centred while it fits; taller than the window (sign-up with an error line
    // in a small window), it scrolls, with a margin above and below.
    Flickable {
        id: scroller
        objectName: "SignInScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 2 * UiScale.space_24)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Brings an item of the card into view: a field that Tab gave the keyboard.
        function show(item) {
            if (!interactive || !item) return;
            let inside = item;
            while (inside && inside !== card) inside = inside.parent;
            if (!inside) return;
            const top = item.mapToItem(contentItem, 0, 0).y - UiScale.space_24;
            const bottom = top + item.height + 2 * UiScale.space_24;
            if (top < contentY) contentY = Math.max(0, top);
            else if (bottom > contentY + height) contentY = Math.min(contentHeight - height, bottom - height);
        }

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
            objectName: "SignInCard"
            width: 420
            height: card_column.implicitHeight
            x: Math.round((scroller.width - width) / 2)
            y: Math.round((scroller.contentHeight - height) / 2)
            color: Theme.panel
            border.width: 1
            border.color: Theme.border
            radius: 8
            clip: true

            Column {
                id: card_column
                width: card.width

                Rectangle {
                    width: card_column.width
                    height: 2
                    color: Theme.accent
                }

                Item {
                    objectName: "Banner"
                    width: card_column.width
                    height: 118
                    clip: true
                    Image {
                        anchors.fill: parent
                        // The banner at twice the card's width (840 × 336): the full picture is
                        // 1983 × 793, 6 MB decoded, which the process keeps in its heap once freed.
                        source: "image://bundled/ui/auth/banner_card.png"
                        fillMode: Image.PreserveAspectCrop
                        // Served at the size it is shown: no larger picture to scale down in every frame.
                        sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
                        smooth: false
                        Accessible.role: Accessible.Graphic
                    }
                }

                StaticBlock { width: card_column.width }

                Column {
                    id: form
                    objectName: "SignInForm"
                    x: 32 * UiScale.scale
                    width: screen.row_width
                    topPadding: 24 * UiScale.scale
                    bottomPadding: 24 * UiScale.scale
                    spacing: 14

                    Column {
                        width: form.width
                        spacing: 6
                        Text {
                            objectName: "SignInTitle"
                            width: parent.width
                            text: screen.current.title
                            textFormat: Text.PlainText
                            font.family: Theme.font_medium
                            font.pixelSize: Theme.font_24
                            color: Theme.text
                            horizontalAlignment: Text.AlignHCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "SignInSubtitle"
                            width: parent.width
                            text: screen.current.subtitle
                            textFormat: Text.PlainText
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_12
                            color: Theme.text_muted
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    Item { width: form.width; height: 2 }

                    Loader {
                        objectName: "UsernameField"
                        active: screen.auth_mode !== 2
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: "USERNAME"
                            focus_on_open: screen.opening && screen.first_field === "username"
                            placeholder: "Username"
                            text: screen.auth_username
                            error: screen.auth_username_error
                            busy: screen.auth_busy
                            onEdited: (text) => screen.username_edited(text)
                            onAccepted: screen.submit()
                        }
                    }
                    Loader {
                        objectName: "DisplayNameField"
                        active: screen.auth_mode === 1
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: "DISPLAY NAME (optional)"
                            placeholder: "How others see you"
                            text: screen.auth_display_name
                            busy: screen.auth_busy
                            onEdited: (text) => screen.display_name_edited(text)
                        }
                    }
                    Loader {
                        objectName: "EmailField"
                        active: screen.auth_mode !== 0
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: "EMAIL"
                            focus_on_open: screen.opening && screen.first_field === "email"
                            placeholder: "Your email address"
                            text: screen.auth_email
                            error: screen.auth_email_error
                            busy: screen.auth_busy
                            onEdited: (text) => screen.email_edited(text)
                            onAccepted: screen.submit()
                        }
                    }
                    Loader {
                        objectName: "VerificationCodeField"
                        active: screen.code_stage
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: "VERIFICATION CODE"
                            // The code comes by mail after "Send reset code": it is what is typed next.
                            focus_on_open: true
                            placeholder: "6-digit code"
                            input_type: AuthField.InputType.Number
                            text: screen.auth_code
                            busy: screen.auth_busy
                            onEdited: (text) => screen.code_edited(text)
                            onAccepted: screen.submit()
                        }
                    }
                    Loader {
                        objectName: "PasswordField"
                        active: screen.auth_mode !== 2 || screen.auth_reset_code_sent
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: screen.auth_mode === 2 ? "NEW PASSWORD" : "PASSWORD"
                            placeholder: screen.auth_mode === 2 ? "At least 6 characters" : "Password"
                            input_type: AuthField.InputType.Password
                            text: screen.auth_password
                            error: screen.auth_password_error
                            busy: screen.auth_busy
                            onEdited: (text) => screen.password_edited(text)
                            onAccepted: screen.submit()
                        }
                    }
                    Loader {
                        objectName: "ConfirmPasswordField"
                        active: screen.code_stage
                        visible: active
                        width: form.width
                        sourceComponent: AuthField {
                            width: form.width
                            label: "CONFIRM NEW PASSWORD"
                            placeholder: "Repeat password"
                            input_type: AuthField.InputType.Password
                            text: screen.auth_confirm_password
                            busy: screen.auth_busy
                            onEdited: (text) => screen.confirm_password_edited(text)
                            onAccepted: screen.submit()
                        }
                    }
                    Loader {
                        objectName: "AuthErrorLine"
                        active: screen.auth_error !== ""
                        visible: active
                        width: form.width
                        sourceComponent: ErrorLine {
                            width: form.width
                            text: screen.auth_error
                        }
                    }
                    Loader {
                        objectName: "RetryButton"
                        active: screen.auth_error !== "" && screen.auth_retry && !screen.auth_busy
                        visible: active
                        width: form.width
                        // A 120-wide button centred under the form.
                        sourceComponent: Item {
                            width: form.width
                            height: 34
                            FilledButton {
                                objectName: "RetryFace"
                                x: (parent.width - width) / 2
                                width: 120
                                height: 34
                                label: "Retry"
                                onClicked: screen.retry()
                            }
                        }
                    }

                    FilledButton {
                        objectName: "SubmitButton"
                        width: form.width
                        accent: true
                        label: screen.current.button
                        enabled: screen.can_submit
                        busy: screen.auth_busy
                        onClicked: screen.submit()
                    }

                    Loader {
                        objectName: "ForgotPasswordLink"
                        active: screen.auth_mode === 0
                        visible: active
                        width: form.width
                        sourceComponent: Item {
                            width: form.width
                            implicitHeight: forgot.implicitHeight
                            LinkText {
                                id: forgot
                                x: (parent.width - width) / 2
                                width: implicitWidth
                                height: parent.height
                                text: "Forgot password?"
                                onClicked: screen.set_mode(2)
                            }
                        }
                    }

                    Row {
                        objectName: "PromptRow"
                        x: (form.width - width) / 2
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: screen.current.prompt
                            textFormat: Text.PlainText
                            font.family: Theme.font_regular
                            font.pixelSize: Theme.font_fixed_12
                            color: Theme.text_muted
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        LinkText {
                            objectName: "ModeLink"
                            text: screen.current.link
                            onClicked: screen.set_mode(screen.mode_link_target())
                        }
                    }

                    Column {
                        width: form.width
                        spacing: 6
                        StaticBlock { width: parent.width }
                        // Two lines of their own, not a repeater over both texts: the first
                        // snapshot sets each in turn, and a repeater would make both again.
                        StatusFootnote { text: screen.auth_connection_status }
                        StatusFootnote { text: screen.auth_version_text }
                    }
                }
            }
        }
    }

    component StatusFootnote: Text {
        width: parent.width
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        font.letterSpacing: 0.4
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Whatever takes the keyboard (Tab through the form) scrolls into view.
    readonly property Item focused_item: Window.activeFocusItem
    onFocused_itemChanged: scroller.show(focused_item)
}
