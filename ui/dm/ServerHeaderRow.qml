import QtQuick

// The sidebar's heading while a server is selected: its name and a chevron; a click opens (or
// closes) the server settings for those who may manage the server. For the others it is no
// button: the keyboard passes it by.
ButtonBase {
    id: row
    property real sidebar_width: 320
    property string server_name: ""
    property bool server_can_manage: false
    signal open_server_settings()

    width: sidebar_width
    height: 56
    corner: 0
    label: server_name
    accessible_name: server_can_manage ? server_name + ", server settings" : server_name
    activeFocusOnTab: server_can_manage
    Accessible.role: server_can_manage ? Accessible.Button : Accessible.StaticText
    onClicked: {
        if (row.server_can_manage)
            row.open_server_settings();
    }

    Rectangle {
        objectName: "ServerHeaderArea"
        anchors.fill: parent
        color: row.hovered ? Theme.hover : Theme.transparent
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    Text {
        objectName: "ServerHeaderName"
        x: 16
        width: row.sidebar_width - 48
        height: implicitHeight
        y: (56 - height) / 2
        text: row.server_name
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_15
        color: Theme.text
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    Canvas {
        x: row.sidebar_width - 26
        y: 22
        width: 12
        height: 12
        property color stroke: row.hovered ? Theme.text : Theme.text_muted
        onStrokeChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = stroke;
            ctx.lineWidth = 1.6;
            ctx.beginPath();
            ctx.moveTo(2, 4); ctx.lineTo(6, 8); ctx.lineTo(10, 4);
            ctx.stroke();
        }
    }
}
