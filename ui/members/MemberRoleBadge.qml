import QtQuick

// The member's rank after the name ("OWNER", "STAFF", "MOD") in the colours the member row
// carries: a chip as wide as its label plus 8 and 14 high.
Rectangle {
    id: chip
    property string badge: ""
    property color badge_color: Theme.transparent
    property color badge_text_color: Theme.transparent

    width: label.implicitWidth + 8
    height: 14
    radius: Theme.radius_4
    color: badge_color
    border.width: 1
    border.color: Theme.divider

    Text {
        id: label
        objectName: "MemberRoleBadgeLabel"
        width: implicitWidth
        height: implicitHeight
        x: (chip.width - width) * 0.5
        y: (14 - height) * 0.5
        text: chip.badge
        textFormat: Text.PlainText
        font.family: Theme.font_medium
        font.pixelSize: Theme.font_fixed_9
        color: chip.badge_text_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }
}
