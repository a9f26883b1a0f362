import QtQuick

// The presence of the profiled user: a dot and the label in a 20 px pill, coloured by the first
// of do-not-disturb, idle and online that holds, else the neutral look.
Rectangle {
    id: pill
    property string label: "Offline"
    property bool online: false
    property bool idle: false
    property bool dnd: false

    readonly property color tone: dnd ? Theme.presence_dnd : idle ? Theme.presence_idle
                                      : online ? Theme.presence_online : Theme.presence_offline

    objectName: "ProfilePresencePill"
    width: label_text.implicitWidth + 26
    height: 20
    color: dnd ? Theme.presence_dnd_fill : idle ? Theme.presence_idle_fill : online ? Theme.accent_tint : Theme.transparent
    border.width: 1
    border.color: dnd ? Theme.presence_dnd : idle ? Theme.presence_idle : online ? Theme.border_strong : Theme.border

    Rectangle {
        objectName: "ProfilePresenceDot"
        x: 8
        y: 7
        width: 6
        height: 6
        radius: 3
        color: pill.tone
    }
    Text {
        id: label_text
        objectName: "ProfilePresenceLabel"
        x: 18
        width: implicitWidth + 4
        height: implicitHeight
        y: (20 - height) / 2
        text: pill.label
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_10
        color: pill.dnd || pill.idle || pill.online ? pill.tone : Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
