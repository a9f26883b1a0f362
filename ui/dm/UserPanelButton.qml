import QtQuick

// A 32-pixel square icon button of the user panel; red with a strike while its sound is off.
Rectangle {
    id: button
    property bool red: false
    property bool strikeable: true
    property Component icon: null
    readonly property color icon_color: red ? Theme.alert : area.containsMouse ? Theme.text : Theme.text_muted
    signal clicked()

    width: 32
    height: 32
    color: area.containsMouse ? Theme.hover : Theme.transparent
    Behavior on color { ColorAnimation { duration: 120 } }

    Loader {
        id: icon_loader
        x: 8
        y: 8
        sourceComponent: button.icon
    }
    Binding {
        target: icon_loader.item
        property: "color"
        value: button.icon_color
        when: icon_loader.item !== null
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    Loader {
        objectName: "StrikeMark"
        active: button.strikeable && button.red
        visible: active
        z: 1
        sourceComponent: StrikeMark {}
    }
}
