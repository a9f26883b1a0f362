import QtQuick

// What every button of the family shares, under the look that each places over it: the pointer
// (hovered, pressed, a click), the keyboard (Tab reaches it; Return, Enter and Space press it),
// its role and name for assistive technology, and a focus ring while the keyboard is on it.
// `enabled` false makes it inert; `busy` keeps its look but takes no presses.
Item {
    id: base
    property string label: ""
    //! What assistive technology reads: the label, or a name of its own for a button without text.
    property string accessible_name: label
    property bool busy: false
    //! The corner of the focus ring, the look's own corner.
    property real corner: Theme.radius_4
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    signal clicked()

    function activate() { if (enabled && !busy) clicked(); }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessible_name
    Accessible.focusable: true
    Accessible.onPressAction: activate()
    Keys.onPressed: (event) => {
        // The window's Escape and Control+K work while a button has the keyboard, too.
        if (WindowKeys.take(event, Window.window)) return;
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space) return;
        event.accepted = true;
        activate();
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !base.busy
        hoverEnabled: true
        // Reading any of Qt's own enumerations the first time indexes all of them (two to three
        // milliseconds): the hand cursor is set at the first hover, not before the first frame.
        onContainsMouseChanged: if (containsMouse) cursorShape = Qt.PointingHandCursor
        Accessible.ignored: true
        onClicked: base.clicked()
    }
    Rectangle {
        objectName: "FocusRing"
        visible: base.activeFocus
        z: 2
        anchors.fill: parent
        anchors.margins: -2
        radius: base.corner + 2
        color: Theme.transparent
        border.width: 2
        border.color: Theme.accent_light
    }
}
