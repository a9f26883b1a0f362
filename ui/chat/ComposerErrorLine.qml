import QtQuick

// The composer's error: a refused or failed send, a refused attachment.
ComposerNotice {
    property string error: ""
    text: "\u26A0  " + error
    tint: "#DA373C"
    fill: "#24DA373C"
    edge: "#99DA373C"
}
