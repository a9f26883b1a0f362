import QtQuick

// A slot that hosts a screen by address. A full-window screen is handed its area of the window
// interface as its `area` and built when the slot turns active, fresh each time.
Loader {
    id: slot
    //! The hosted screen's file, and the area of the window interface it reads and sends through.
    property url screen: ""
    property QtObject area: null
    property QtObject window_interface: null
    //! Escape that nothing inside the screen took, and the way back of a screen that could not be
    //! loaded: the host calls its area's callback that leaves the screen.
    signal go_back()

    Keys.onEscapePressed: go_back()

    // A screen that cannot be loaded says so and offers the way back, never a blank window.
    Loader {
        objectName: "ScreenUnavailable"
        active: slot.active && slot.status === Loader.Error
        visible: active
        anchors.fill: parent
        sourceComponent: ScreenUnavailable { onBack: slot.go_back() }
    }

    Component.onCompleted: if (screen.toString() !== "") setSource(screen, {area: area})
}
