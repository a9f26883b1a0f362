import QtQuick
import QtQuick.Layouts

// One blocked user: the name and "Unblock". The row stays until the next blocked list leaves the
// user out; every click asks again.
Rectangle {
    id: card
    // The row's item (BlockedItem).
    property string name: ""
    property string user_id: ""
    property real sidebar_width: 320
    signal unblock_clicked(string user_id)

    width: sidebar_width - 24
    implicitHeight: 46
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    RowLayout {
        x: 10
        y: 10
        width: card.width - 20
        height: 26
        spacing: 0

        PlainLine {
            objectName: "BlockedName"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.fillHeight: true
            text: card.name
            font.pixelSize: Theme.font_fixed_13
            verticalAlignment: Text.AlignVCenter
            clip: true
        }
        SmallActionButton {
            objectName: "UnblockButton"
            Layout.alignment: Qt.AlignTop
            label: "Unblock"
            accessible_name: "Unblock " + card.name
            onClicked: card.unblock_clicked(card.user_id)
        }
    }
}
