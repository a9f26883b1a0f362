import QtQuick
import Quorvane

// The frame every settings page shares: a rounded panel holding one column, 24 × s inside its
// edges with 16 × s between its rows. A row that is not visible takes no room.
Rectangle {
    id: card
    //! The user settings area of the window interface: each page reads its inputs and sends through it.
    required property UserSettingsArea settings
    default property alias rows: column.data
    readonly property real inner_width: column.width

    implicitHeight: column.implicitHeight + 2 * UiScale.space_24
    height: implicitHeight
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    Column {
        id: column
        x: UiScale.space_24
        y: UiScale.space_24
        width: Math.max(0, card.width - 2 * UiScale.space_24)
        spacing: UiScale.space_16
    }
}
