import QtQuick
import QtQuick.Layouts

// Which server a join is about: its icon, or the initial of its name while no icon picture is
// held, and its name beside it. It only shows what the window interface holds.
RowLayout {
    id: preview
    property string server_name: ""
    property string initial: "#"
    //! The icon picture's URL; "" while none is held.
    property string icon: ""
    readonly property bool has_icon: icon !== ""

    spacing: 12

    Item {
        objectName: "JoinServerIcon"
        Layout.preferredWidth: 48
        Layout.minimumWidth: 48
        Layout.maximumWidth: 48
        Layout.preferredHeight: 48
        Layout.maximumHeight: 48
        Layout.alignment: Qt.AlignTop

        Rectangle {
            id: tile
            anchors.fill: parent
            radius: UiScale.radius_8
            color: preview.has_icon ? Theme.transparent : Theme.accent_tint
        }
        Loader {
            objectName: "JoinServerIconImage"
            active: preview.has_icon
            visible: active
            anchors.fill: parent
            sourceComponent: RoundedPicture {
                source: preview.icon
                corner: UiScale.radius_8
            }
        }
        Loader {
            objectName: "JoinServerInitial"
            active: !preview.has_icon
            visible: active
            anchors.centerIn: parent
            sourceComponent: Text {
                text: preview.initial
                textFormat: Text.PlainText
                font.pixelSize: Theme.font_fixed_18
                color: Theme.accent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Text {
        objectName: "JoinServerName"
        Layout.fillWidth: true
        // The row is as tall as the wrapped name, and never less than the tile.
        Layout.minimumHeight: Math.max(48, implicitHeight)
        Layout.preferredHeight: Math.max(48, implicitHeight)
        Layout.maximumHeight: Math.max(48, implicitHeight)
        text: preview.server_name
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_14
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
