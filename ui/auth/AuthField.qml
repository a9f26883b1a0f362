import QtQuick

// The labelled one-line input of the sign-in form: caption, input box and, while `error` is set,
// the error line under the box. The field keeps no text of its own: `text` is the screen's.
Item {
    id: field
    enum InputType { Text, Password, Number }

    property string label: ""
    property string placeholder: ""
    property string text: ""
    property int input_type: AuthField.InputType.Text
    property string error: ""
    property bool busy: false
    property bool focus_on_open: false
    readonly property bool has_error: error !== ""
    readonly property alias box: input_box
    signal edited(string text)
    signal accepted()

    implicitHeight: column.implicitHeight
    implicitWidth: Math.max(caption.implicitWidth, error_line.item ? error_line.item.implicitWidth : 0)
    height: implicitHeight

    Column {
        id: column
        width: field.width
        spacing: 6

        FieldCaption {
            id: caption
            objectName: "FieldCaption"
            width: column.width
            text: field.label
            Accessible.role: Accessible.StaticText
            Accessible.name: field.label
        }

        InputBox {
            id: input_box
            width: column.width
            text: field.text
            placeholder: field.placeholder
            accessible_name: field.label
            password: field.input_type === AuthField.InputType.Password
            digits_only: field.input_type === AuthField.InputType.Number
            has_error: field.has_error
            busy: field.busy
            focus_on_open: field.focus_on_open
            onEdited: (text) => field.edited(text)
            onAccepted: field.accepted()
        }

        Loader {
            id: error_line
            objectName: "FieldError"
            active: field.has_error
            visible: active
            width: column.width
            sourceComponent: Text {
                width: column.width
                text: field.error
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: Theme.font_regular
                font.pixelSize: Theme.font_10
                color: Theme.error
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
