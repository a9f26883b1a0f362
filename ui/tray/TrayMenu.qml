import QtQuick
import QtQuick.Window

// The tray icon's menu where the desktop draws none (the X notification area): a small window of
// its own at the pointer. Up and Down move between the entries, Return or Enter picks one,
// Escape closes it; src/app/tray_popups.cpp closes it on a press outside and when it loses the
// keyboard.
Window {
    id: menu
    objectName: "TrayMenu"
    //! The entries, in order: [{id, label}].
    property var entries: []
    property int current: 0
    signal chosen(string id)
    signal dismissed()

    flags: Qt.Popup | Qt.FramelessWindowHint
    color: Theme.floating
    title: "Quorvane"
    width: Math.ceil(column.width) + 2 * UiScale.space_4
    height: Math.ceil(column.height) + 2 * UiScale.space_4

    //! Lays the entries out now, so the window has its size before it is placed (the column
    //! would otherwise settle only at the next frame, after the first placing).
    function settle() { column.forceLayout(); }

    function pick(index) {
        if (index >= 0 && index < entries.length) chosen(entries[index].id);
    }

    Item {
        id: keys
        objectName: "TrayMenuKeys"
        anchors.fill: parent
        focus: true
        Accessible.role: Accessible.PopupMenu
        Accessible.name: menu.title
        Keys.onPressed: (event) => {
            const count = menu.entries.length;
            if (event.key === Qt.Key_Down) menu.current = (menu.current + 1) % count;
            else if (event.key === Qt.Key_Up) menu.current = (menu.current + count - 1) % count;
            else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) menu.pick(menu.current);
            else if (event.key === Qt.Key_Escape) menu.dismissed();
            else return;
            event.accepted = true;
        }

        Column {
            id: column
            x: UiScale.space_4
            y: UiScale.space_4
            Repeater {
                id: rows
                model: menu.entries
                delegate: TrayMenuEntry {
                    required property var modelData
                    required property int index
                    objectName: "TrayMenuEntry_" + modelData.id
                    label: modelData.label
                    current: index === menu.current
                    width: Math.max(implicitWidth, column.widest)
                    onHoveredChanged: if (hovered) menu.current = index
                    onClicked: menu.pick(index)
                }
            }
            readonly property real widest: {
                let w = 0;
                for (let i = 0; i < rows.count; ++i) {
                    const row = rows.itemAt(i);
                    if (row) w = Math.max(w, row.implicitWidth);
                }
                return w;
            }
        }
    }
}
