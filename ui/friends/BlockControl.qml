import QtQuick

// "Block", or "Yes" and "Cancel" while this person's block waits for confirmation: the end of
// every row that offers blocking. The confirmation is one id for the whole window
// (`block_confirm_user`), so asking on one row takes it from every other. The keyboard follows
// the buttons as they swap, so Space, Space never blocks by accident and Tab need not start over.
Row {
    id: control
    property string user_id: ""
    property string display_name: ""
    property string block_confirm_user: ""
    //! Names the three buttons: prefix + "BlockButton", "BlockYesButton", "BlockCancelButton".
    property string name_prefix: ""
    signal ask_block_user(string user_id)
    signal block_user(string user_id)
    signal cancel_block_user()

    // An empty id is never the one waiting: "no confirmation open" must not confirm it.
    readonly property bool confirming: block_confirm_user !== "" && block_confirm_user === user_id
    // Which button takes the keyboard when the swap comes: the one of the other state.
    property string hand_focus_to: ""

    function take_focus(loader, name) {
        if (hand_focus_to !== name || !loader.item) return;
        hand_focus_to = "";
        loader.item.forceActiveFocus(Qt.TabFocusReason);
    }

    Loader {
        id: yes
        objectName: control.name_prefix + "BlockYesButton"
        active: control.confirming
        visible: active
        onLoaded: control.take_focus(yes, "yes")
        sourceComponent: SmallActionButton {
            label: "Yes"
            accessible_name: "Yes, block " + control.display_name
            fill: Theme.alert
            label_color: Theme.text_on_accent
            onClicked: {
                control.hand_focus_to = activeFocus ? "block" : "";
                control.block_user(control.user_id);
            }
        }
    }
    Loader {
        id: cancel
        objectName: control.name_prefix + "BlockCancelButton"
        active: control.confirming
        visible: active
        onLoaded: control.take_focus(cancel, "cancel")
        sourceComponent: SmallActionButton {
            label: "Cancel"
            accessible_name: "Cancel the block"
            onClicked: {
                control.hand_focus_to = activeFocus ? "block" : "";
                control.cancel_block_user();
            }
        }
    }
    Loader {
        id: block
        objectName: control.name_prefix + "BlockButton"
        active: !control.confirming
        visible: active
        onLoaded: control.take_focus(block, "block")
        sourceComponent: SmallActionButton {
            label: "Block"
            accessible_name: "Block " + control.display_name
            fill: Theme.danger_fill
            label_color: Theme.danger
            onClicked: {
                // The safe answer takes the keyboard.
                control.hand_focus_to = activeFocus ? "cancel" : "";
                control.ask_block_user(control.user_id);
            }
        }
    }
}
