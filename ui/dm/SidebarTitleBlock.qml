import QtQuick

// The sidebar's heading outside a selected server: the section's name as a small capitalised
// caption above the same name in large type.
Item {
    id: block
    property real sidebar_width: 320
    property string section_title: "Direct"

    width: sidebar_width
    height: 56

    Column {
        id: column
        spacing: 2
        // Centred between the 16-pixel paddings of the 56-pixel strip.
        y: (56 - height) / 2
        x: 16

        Text {
            objectName: "SectionCaption"
            width: block.sidebar_width - 32
            // Full Unicode case mapping (ß becomes SS), not an ASCII one.
            text: block.section_title.toUpperCase()
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_10
            font.letterSpacing: 1
            color: Theme.text_muted
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "SectionTitle"
            width: block.sidebar_width - 32
            text: block.section_title
            textFormat: Text.PlainText
            font.family: Theme.font_medium
            font.pixelSize: Theme.font_fixed_16
            color: Theme.text
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
