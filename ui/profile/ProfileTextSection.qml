import QtQuick

// One section of the profile card: a caption over a text that wraps at word boundaries.
Column {
    id: section
    property string caption: ""
    property string body: ""
    property real body_size: Theme.font_12
    property color body_color: Theme.text

    spacing: 4 * UiScale.scale

    ProfileSectionCaption {
        width: section.width
        text: section.caption
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "ProfileSectionBody"
        width: section.width
        text: section.body
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: section.body_size
        color: section.body_color
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
