import QtQuick

// "+": opens the image file dialog for the composer's attachment.
CircleButton {
    glyph: "+"
    glyph_size: 16
}
