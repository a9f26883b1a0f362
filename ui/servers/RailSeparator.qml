import QtQuick

// The short line between the rail's fixed buttons and its servers.
Item {
    width: 72
    height: 2
    Rectangle { x: 20; width: 32; height: 2; radius: 1; color: Theme.border }
}
