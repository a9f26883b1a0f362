import QtQuick

// One audio device to choose: highlighted while it is the saved choice, and only once the
// state has it. The first row of each list is the system default.
ButtonBase {
    id: row
    property bool selected: false

    height: 34
    corner: Theme.radius_4
    Accessible.role: Accessible.RadioButton
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius_4
        color: row.selected ? Theme.accent_tint : row.hovered ? Theme.hover : Theme.hover_clear
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Text {
        objectName: "DeviceLabel"
        x: 10
        width: Math.max(0, row.width - 20)
        height: implicitHeight
        y: (34 - height) / 2
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Theme.font_regular
        font.pixelSize: Theme.font_fixed_13
        color: row.selected || row.hovered ? Theme.text : Theme.text_muted
        Behavior on color { ColorAnimation { duration: 120 } }
        Accessible.ignored: true
    }
}
