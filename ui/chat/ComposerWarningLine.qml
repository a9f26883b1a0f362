import QtQuick

// Why a direct conversation cannot send yet: its secure channel's status.
ComposerNotice {
    tint: "#F0B232"
    fill: "#1AF0B232"
    edge: "#59F0B232"
}
