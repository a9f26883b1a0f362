import QtQuick

// The settings gear of the user panel, 16 x 16, in one colour: a ring and eight teeth.
Item {
    id: icon
    property color color: Theme.text_muted
    width: 16
    height: 16
    Rectangle { x: 4; y: 4; width: 8; height: 8; radius: 4; color: Theme.transparent; border.width: 2; border.color: icon.color }
    Repeater {
        model: [[7, 0.4, 2, 2.6], [7, 13, 2, 2.6], [0.4, 7, 2.6, 2], [13, 7, 2.6, 2],
                [3.2, 3.2, 2.2, 2.2], [10.6, 3.2, 2.2, 2.2], [3.2, 10.6, 2.2, 2.2], [10.6, 10.6, 2.2, 2.2]]
        delegate: Rectangle {
            required property var modelData
            x: modelData[0]
            y: modelData[1]
            width: modelData[2]
            height: modelData[3]
            color: icon.color
        }
    }
}
