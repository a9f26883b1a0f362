import QtQuick

// The one-line text field of the dialogs: a violet glow and border while focused, a grey hint
// while empty and unfocused. The text follows `text` (a window property) and every user edit is
// reported through `edited`, never a change that a binding made.
Item {
    id: field
    property string text: ""
    property string placeholder: ""
    //! The object names of the input and of the hint, so that screens and tests can tell fields apart.
    property string input_name: ""
    property string placeholder_name: ""
    readonly property alias input: input
    //! The field takes the keyboard once made: the field of a dialog that is typed into first.
    property bool focus_on_open: false
    signal edited(string text)
    signal accepted()

    Component.onCompleted: if (focus_on_open) input.forceActiveFocus()

    implicitHeight: 38
    height: 38

    SoftShadow {
        anchors.fill: parent
        color: Theme.accent_glow
        radius: UiScale.radius_8
        blur: input.activeFocus ? 8 : 0
        Behavior on blur { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Rectangle {
        id: box
        anchors.fill: parent
        color: Theme.sunken
        border.width: 1
        border.color: input.activeFocus ? Theme.accent : Theme.transparent
        radius: UiScale.radius_8
        Behavior on border.color { ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        TextInput {
            id: input
            objectName: field.input_name
            x: 10
            y: 0
            width: field.width - 20
            height: 38
            clip: true
            text: field.text
            font.family: Theme.font_regular
            font.pixelSize: Theme.font_14
            color: Theme.text
            selectionColor: Theme.accent
            selectedTextColor: Theme.text_on_accent
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter
            cursorDelegate: Rectangle { width: 1; color: Theme.text; visible: input.cursorVisible }
            activeFocusOnTab: true
            Keys.onPressed: (event) => WindowKeys.take(event, Window.window)
            onTextEdited: field.edited(text)
            onAccepted: field.accepted()
            Accessible.role: Accessible.EditableText
            Accessible.name: field.placeholder
            Accessible.readOnly: false
        }
        Loader {
            objectName: field.placeholder_name
            active: input.text.length === 0 && !input.activeFocus
            visible: active
            x: 10
            y: 0
            // A hint longer than the field (a narrow column, a large UI scale) ends at its edge.
            width: field.width - 20
            height: 38
            clip: true
            sourceComponent: Text {
                height: 38
                text: field.placeholder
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
