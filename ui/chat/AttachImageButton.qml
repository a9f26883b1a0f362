import QtQuick

// "+": opens the image file dialog for the composer's attachment.
CircleButton {
    glyph: "+"
    glyph_size: Theme.font_fixed_16
    accessible_name: "Attach an image"
}
