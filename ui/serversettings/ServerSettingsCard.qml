import QtQuick
import QtQuick.Layouts

// The rounded panel of a server settings page: its parts stacked with 24 px padding and 14 px
// between them; a part that is not visible takes no room.
Rectangle {
    id: card
    default property alias content: column.data
    //! The width its parts get.
    readonly property real inner_width: width - 48

    implicitHeight: column.implicitHeight + 48
    color: Theme.panel
    border.width: 1
    border.color: Theme.border
    radius: UiScale.radius_8
    clip: true

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: card.inner_width
        spacing: 14
    }
}
