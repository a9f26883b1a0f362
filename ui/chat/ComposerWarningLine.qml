import QtQuick

// Why a direct conversation cannot send yet: its secure channel's status.
ComposerNotice {
    tint: Theme.warning
    fill: Theme.warning_fill
    edge: Theme.warning_edge
}
