import QtQuick

// The rounded one-line input of the sign-in form and the verification gate: a glow while focused,
// a red border in the error state, a grey hint while empty and unfocused, dimmed and locked while
// busy. `edited` fires only for the user's own edits, never when a binding sets `text`.
Item {
    id: box_group
    property string text: ""
    property string placeholder: ""
    property bool password: false
    //! Each insertion is taken only when all of it is digits.
    property bool digits_only: false
    property bool has_error: false
    property bool busy: false
    //! What assistive technology calls the input: the field's caption, else its hint.
    property string accessible_name: placeholder
    //! The input takes the keyboard once made (after a busy spell, if it is made busy), so what
    //! the user types at once is not lost.
    property bool focus_on_open: false
    property bool focus_pending: false
    readonly property bool focused: input.activeFocus
    readonly property alias text_input: input
    signal edited(string text)
    signal accepted()

    function take_pending_focus() {
        if (!focus_pending || busy) return;
        focus_pending = false;
        input.forceActiveFocus();
    }
    Component.onCompleted: {
        if (digits_only) apply_input_hints();
        if (focus_on_open) {
            focus_pending = true;
            take_pending_focus();
        }
    }
    onBusyChanged: take_pending_focus()
    // Set by hand, not bound: a binding would read Qt's enumerations for every box as it is made,
    // and their first reading indexes all of them (milliseconds before the first frame).
    function apply_input_hints() { input.inputMethodHints = digits_only ? Qt.ImhDigitsOnly : Qt.ImhNone; }
    onDigits_onlyChanged: apply_input_hints()

    implicitHeight: 38
    height: 38
    opacity: busy ? 0.45 : 1.0
    Behavior on opacity { NumberAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

    SoftShadow {
        objectName: "InputGlow"
        anchors.fill: box
        blur: box_group.has_error ? 0 : (box_group.focused ? 8 : 0)
        radius: UiScale.radius_8
        color: Theme.accent_glow
        Behavior on blur { NumberAnimation { duration: 160; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }

    Rectangle {
        id: box
        objectName: "InputFrame"
        anchors.fill: parent
        color: Theme.sunken
        radius: UiScale.radius_8
        border.width: 1
        border.color: box_group.has_error ? Theme.error : (box_group.focused ? Theme.accent : Theme.transparent)
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        TextInput {
            id: input
            objectName: "InputText"
            x: 10
            width: box.width - 20
            height: 38
            text: box_group.text
            enabled: !box_group.busy
            readOnly: false
            echoMode: box_group.password ? TextInput.Password : TextInput.Normal
            validator: box_group.digits_only ? digits : null
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_14
            color: Theme.text
            selectionColor: Theme.accent
            selectedTextColor: Theme.text_on_accent
            selectByMouse: true
            horizontalAlignment: TextInput.AlignLeft
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            cursorDelegate: Rectangle {
                width: 1
                color: Theme.text
                visible: input.cursorVisible
            }
            activeFocusOnTab: true
            Keys.onPressed: (event) => WindowKeys.take(event, Window.window)
            onTextEdited: box_group.edited(text)
            onAccepted: box_group.accepted()
            Accessible.role: Accessible.EditableText
            Accessible.name: box_group.accessible_name
            Accessible.readOnly: false
            // The toolkit would read a password input's real text to assistive technology; the
            // stand-in below takes its place there.
            Accessible.ignored: box_group.password
        }

        // A password input as assistive technology sees it: an enabled or disabled text input
        // that tells nothing of its value.
        Item {
            objectName: "PasswordAccessible"
            anchors.fill: input
            Accessible.ignored: !box_group.password
            Accessible.role: Accessible.EditableText
            Accessible.passwordEdit: true
            Accessible.readOnly: false
            Accessible.name: box_group.accessible_name
            Accessible.focusable: true
            Accessible.focused: input.activeFocus
            enabled: !box_group.busy
        }

        RegularExpressionValidator {
            id: digits
            regularExpression: /[0-9]*/
        }

        Loader {
            objectName: "InputPlaceholder"
            active: box_group.text === "" && input.text === "" && !input.activeFocus
            visible: active
            x: 10
            height: 38
            sourceComponent: Text {
                height: 38
                text: box_group.placeholder
                textFormat: Text.PlainText
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_14
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
