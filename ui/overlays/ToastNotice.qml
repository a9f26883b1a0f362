import QtQuick

// The application's current notice: one line in a dark box near the bottom of the window, above
// every other overlay. A click on the box dismisses it through `dismiss`; otherwise the state
// expires it. A new text replaces the old one in the same box.
Item {
    id: toast
    property string text: ""
    signal dismiss()

    // Beside the box the pointer goes on to what lies beneath. A text wider than the window
    // less 48 on each side is cut short with an ellipsis.
    readonly property real box_width: Math.min(label.implicitWidth + 32, Math.max(toast.width - 96, 64))

    SoftShadow {
        x: box.x
        y: box.y + 1
        width: box.width
        height: box.height
        blur: 8
        radius: UiScale.radius_8
        color: Theme.shadow
    }

    Rectangle {
        id: box
        objectName: "ToastBox"
        x: (toast.width - width) / 2
        y: toast.height - 76
        width: toast.box_width
        height: 36
        color: Theme.floating
        border.width: 1
        border.color: Theme.border_strong
        radius: UiScale.radius_8

        Text {
            id: label
            objectName: "ToastText"
            x: 16
            width: box.width - 32
            height: box.height
            text: toast.text
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_12
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        MouseArea {
            objectName: "ToastArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: toast.dismiss()
        }
    }
}
