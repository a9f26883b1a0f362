import QtQuick

// The scanner's live preview: the latest camera picture, whole, in a fixed 280 x 210 area. Blank
// until the first picture arrives; it takes no input, so a click on it reaches the backdrop.
Image {
    id: camera
    property string frame: ""

    // Fixed: the column neither stretches nor shrinks it.
    width: 280
    height: 210
    source: frame
    fillMode: Image.PreserveAspectFit
    cache: false
    asynchronous: false
    Accessible.role: Accessible.Graphic
}
