import QtQuick

// A divider line.
Rectangle {
    height: 1
    color: "#12FFFFFF"
}
