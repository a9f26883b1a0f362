import QtQuick

// The composer's error: a refused or failed send, a refused attachment.
ComposerNotice {
    property string error: ""
    text: "\u26A0  " + error
    tint: Theme.error
    fill: Theme.error_fill
    edge: Theme.error_edge
}
