import QtQuick

// A divider line.
Rectangle {
    height: 1
    color: Theme.divider
}
