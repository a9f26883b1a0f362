import QtQuick
import Quorvane

// The upper part of the add-server card: the new server's name and "Create". The name lives in
// the state (two ways through `name`); the state trims it and refuses a blank one. The name field
// has the keyboard when the dialog opens.
Column {
    id: section
    property string name: ""
    signal name_edited(string text)
    signal create()

    spacing: 10

    FieldCaption {
        objectName: "CreateServerCaption"
        width: section.width
        text: "CREATE A SERVER"
        Accessible.role: Accessible.StaticText
        Accessible.name: "Create a server"
    }
    DialogField {
        objectName: "ServerNameField"
        width: section.width
        text: section.name
        placeholder: "Server name"
        input_name: "ServerNameInput"
        placeholder_name: "ServerNamePlaceholder"
        // The name is what a user opening the dialog types first.
        focus_on_open: true
        onEdited: (text) => section.name_edited(text)
        onAccepted: section.create()
    }
    FilledButton {
        objectName: "CreateServerButton"
        width: section.width
        height: 38
        accent: true
        label: "Create"
        label_size: Theme.font_14
        onClicked: section.create()
    }
}
