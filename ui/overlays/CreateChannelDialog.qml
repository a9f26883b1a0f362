import QtQuick
import QtQuick.Layouts
import Quorvane

// The form that adds a channel to the selected server: its type, its name with a live preview of
// how it will be listed, and an optional category. It keeps no form state: every value comes from
// the window interface and every choice goes back through one of its callbacks, so a choice shows
// once the state has taken it. It never closes itself; the state's flag does.
Item {
    id: dialog
    property MainWindow window_interface: null
    //! The home area of the window interface, which holds the dialog's values and actions.
    readonly property HomeArea w: window_interface ? window_interface.home : null

    // What the state holds, with the values of an empty form once the interface is gone.
    readonly property string name: w ? w.create_channel_name : ""
    readonly property bool is_voice: w ? w.create_channel_voice : false
    readonly property string category_id: w ? w.create_channel_category : ""
    readonly property string error_text: w ? w.server_error : ""

    readonly property bool can_create: name !== ""
    readonly property string placeholder_text: is_voice ? "Voice Lounge" : "new-channel"
    readonly property string preview_text: (is_voice ? "\u{1F50A} " : "# ") + (name !== "" ? name : placeholder_text)
    readonly property real card_width: Math.min(width - 48, 400)
    readonly property real content_width: card_width - 32

    function name_edited(text) { if (w) w.dialog_new_channel_name_changed(text); }
    function report_outside_edit() {
        if (!name_box) return;
        const text = name_box.text_input.text;
        if (text !== dialog.name) name_edited(text);
    }
    function submit() { if (w && dialog.name !== "") w.dialog_create_channel(); }
    function choose_no_category() { if (w) w.choose_new_channel_category(""); }
    function close() { if (w) w.toggle_create_channel(); }
    function create() { if (w) w.dialog_create_channel(); }

    ModelCount {
        id: categories
        model: dialog.w ? dialog.w.create_channel_categories : null
    }

    Rectangle {
        objectName: "CreateChannelBackdrop"
        anchors.fill: parent
        color: Theme.scrim

        // Everything on the card that takes no pointer of its own lets a click through to here.
        MouseArea {
            objectName: "CreateChannelBackdropArea"
            anchors.fill: parent
            onClicked: dialog.close()
        }

        Rectangle {
            id: card
            objectName: "CreateChannelCard"
            width: dialog.card_width
            // The column is laid out 32 taller than it asks for; its text cells share that. An
            // error line goes under the buttons and adds to the card's foot: the card is centred
            // as it is without one, so nothing moves under the pointer that pressed "Create".
            readonly property real error_room: error_slot.active ? error_slot.height + 10 : 0
            height: column.implicitHeight + 64 + error_room
            x: (dialog.width - width) / 2
            y: (dialog.height - (height - error_room)) / 2
            color: Theme.dialog
            border.width: 1
            border.color: Theme.border_strong
            radius: UiScale.radius_8

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: dialog.content_width
                height: card.height - 32 - card.error_room
                spacing: 10

                Text {
                    objectName: "CreateChannelTitle"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: "CREATE CHANNEL"
                    textFormat: Text.PlainText
                    font.family: Theme.font_medium
                    font.pixelSize: Theme.font_10
                    font.letterSpacing: 1
                    color: Theme.accent_pale
                    verticalAlignment: Text.AlignTop
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                FieldCaption {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: "CHANNEL TYPE"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ChannelTypeCard {
                    objectName: "TextTypeCard"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    Layout.maximumHeight: implicitHeight
                    selected: !dialog.is_voice
                    icon: "#"
                    icon_family: Theme.font_medium
                    icon_size: Theme.font_fixed_20
                    icon_color: dialog.is_voice ? Theme.text_muted : Theme.accent
                    title: "Text"
                    description: "Send messages, images, GIFs, emoji, opinions and puns"
                    onClicked: if (dialog.w) dialog.w.set_channel_type(false)
                }
                ChannelTypeCard {
                    objectName: "VoiceTypeCard"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    Layout.maximumHeight: implicitHeight
                    selected: dialog.is_voice
                    icon: "\u{1F50A}"
                    icon_size: Theme.font_fixed_18
                    icon_color: Theme.text_bright  // the dark style's own text colour; it does not follow the choice
                    title: "Voice"
                    description: "Talk by voice with whoever joins"
                    onClicked: if (dialog.w) dialog.w.set_channel_type(true)
                }
                FieldCaption {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: "CHANNEL NAME"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                RowLayout {
                    objectName: "NameRow"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(38, prefix.implicitHeight)
                    Layout.maximumHeight: Layout.preferredHeight
                    spacing: 8

                    Text {
                        id: prefix
                        objectName: "NamePrefix"
                        Layout.fillHeight: true
                        text: dialog.is_voice ? "\u{1F50A}" : "#"
                        textFormat: Text.PlainText
                        font.family: Theme.font_medium
                        font.pixelSize: Theme.font_14
                        color: Theme.text_muted
                        verticalAlignment: Text.AlignVCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    // The name input: it shows what is typed at once, and the state's name (for
                    // a text channel, normalised) replaces it when it comes back.
                    InputBox {
                        id: name_box
                        objectName: "ChannelNameInput"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 38
                        Layout.alignment: Qt.AlignTop
                        text: dialog.name
                        placeholder: dialog.placeholder_text
                        onEdited: (text) => dialog.name_edited(text)
                        onAccepted: dialog.submit()
                    }
                    // A value set by assistive technology is no keystroke, yet it is an edit:
                    // once the change has settled, a text the state has not seen goes out as
                    // typing does. Typed text has gone out already, and the state's own text
                    // coming back is equal to it.
                    Connections {
                        target: name_box.text_input
                        function onTextChanged() { Qt.callLater(dialog.report_outside_edit); }
                    }
                }
                Text {
                    objectName: "ChannelPreview"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: dialog.preview_text
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.text_muted
                    verticalAlignment: Text.AlignTop
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                FieldCaption {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: implicitHeight
                    text: "CATEGORY (OPTIONAL)"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                // The chips keep their widths and run on past the card rather than wrap.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 26
                    Layout.maximumHeight: 26
                    Row {
                        objectName: "CategoryRow"
                        spacing: 6
                        CategoryPickRow {
                            objectName: "NoneChoice"
                            name: "None"
                            selected: dialog.category_id === ""
                            onPicked: dialog.choose_no_category()
                        }
                        Repeater {
                            model: dialog.w ? dialog.w.create_channel_categories : null
                            delegate: CategoryPickRow {
                                objectName: "CategoryPickRow"
                                readonly property string category_id: model.id
                                name: model.name
                                selected: model.selected
                                onPicked: if (dialog.w) dialog.w.choose_new_channel_category(category_id)
                            }
                        }
                    }
                }
                Loader {
                    objectName: "NoCategoriesText"
                    active: categories.count === 0
                    visible: active
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: item ? item.implicitHeight : 0
                    sourceComponent: Text {
                        width: dialog.content_width
                        text: "No categories yet \u2014 channel goes to the top level."
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: Theme.font_fixed_11
                        color: Theme.text_muted
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                // Cancel and Create at the row's right end, both at its top.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 38
                    Layout.maximumHeight: 38
                    Row {
                        x: Math.max(0, parent.width - width)
                        spacing: 8
                        FilledButton {
                            objectName: "CreateChannelCancel"
                            width: 90
                            height: 34
                            label: "Cancel"
                            onClicked: dialog.close()
                        }
                        FilledButton {
                            objectName: "CreateChannelCreate"
                            width: 110
                            height: 38
                            accent: true
                            label: "Create"
                            enabled: dialog.can_create
                            onClicked: dialog.create()
                        }
                    }
                }
            }

            Loader {
                id: error_slot
                objectName: "CreateChannelErrorText"
                active: dialog.error_text !== ""
                visible: active
                x: 16
                y: column.y + column.height + 10
                width: dialog.content_width
                height: item ? item.implicitHeight : 0
                sourceComponent: Text {
                    width: dialog.content_width
                    text: dialog.error_text
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Theme.font_fixed_11
                    color: Theme.error
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
