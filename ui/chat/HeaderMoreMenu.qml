import QtQuick
import Quorvane

// The menu of a folded header: the folding actions one under the other in a panel below "More",
// over the list. A choice, a press beside it, Escape, "More" again, another conversation or a
// header wide enough for the actions closes it. It fills the view; `column` is where the actions
// stand while it is shown.
Item {
    id: more_menu
    objectName: "HeaderMoreMenu"
    required property HeaderActions actions
    //! The header is folded: the menu may show.
    property bool fold: false
    //! Where "More" ends on the right, and the panel's top, in the view.
    property real anchor_right: 0
    property real panel_top: 0
    //! "More": the keyboard goes back there when the menu closes around it.
    property Item more_button: null
    //! The open conversation; another one closes the menu.
    property string conversation_id: ""

    readonly property Item column: menu_column
    property bool open: false
    readonly property bool shown: open && fold
    // Escape closes the menu first (WindowKeys.layer).
    readonly property var window: Window.window
    function close() {
        const inside = menu_panel.holds_focus();
        open = false;
        if (inside && more_button) more_button.forceActiveFocus(Qt.OtherFocusReason);
    }
    //! Opened from the keyboard, the first button of the menu takes it.
    function toggle(by_keyboard) {
        open = !open;
        if (open && by_keyboard) actions.focus_first();
    }
    onShownChanged: {
        if (shown) WindowKeys.layer = more_menu;
        else if (WindowKeys.layer === more_menu) WindowKeys.layer = null;
    }
    onConversation_idChanged: open = false
    Component.onDestruction: if (WindowKeys.layer === more_menu) WindowKeys.layer = null

    visible: shown

    MouseArea {
        objectName: "HeaderMoreBackdrop"
        anchors.fill: parent
        onPressed: more_menu.open = false
    }
    Rectangle {
        id: menu_panel
        objectName: "HeaderMoreMenuPanel"
        function holds_focus() {
            for (let p = more_menu.window ? more_menu.window.activeFocusItem : null; p; p = p.parent)
                if (p === menu_panel) return true;
            return false;
        }
        // Its right edge under the right edge of "More", inside the view.
        x: Math.max(8, Math.min(more_menu.anchor_right, more_menu.width - 8) - width)
        y: more_menu.panel_top
        width: menu_column.width + 16
        height: menu_column.height + 16
        color: Theme.floating
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8
        // A press on the panel between the buttons keeps it open.
        MouseArea { anchors.fill: parent }
        Item {
            id: menu_column
            x: 8
            y: 8
            width: more_menu.actions.width
            height: more_menu.actions.height
        }
    }
}
