import QtQuick

// A slot that hosts a screen by address. A full-window screen is handed its area of the window
// interface as its `area` and built when the slot turns active, fresh each time. A part hosted
// without an area (the profile card on its page) is wired by name tables instead: each property
// named in `bound` follows the `window_interface` property of the given name, and each signal
// named in `forwarded` calls the `window_interface` function of the given name; a name the part
// does not declare is skipped.
Loader {
    id: slot
    //! The hosted screen's file, and the area of the window interface it reads and sends through.
    property url screen: ""
    property QtObject area: null
    property QtObject window_interface: null
    property var bound: ({})
    property var forwarded: ({})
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

    function wire(item) {
        for (const mine in bound) {
            const theirs = bound[mine];
            if (!(mine in item)) continue;
            const fallback = item[mine];  // the part's own default, read while the interface is gone
            item[mine] = Qt.binding(() => slot.window_interface ? slot.window_interface[theirs] : fallback);
        }
        for (const mine in forwarded) {
            const theirs = forwarded[mine];
            if (!(mine in item) || typeof item[mine].connect !== "function") continue;
            item[mine].connect(function() {
                const w = slot.window_interface;
                if (w) w[theirs].apply(w, arguments);
            });
        }
    }

    Component.onCompleted: if (screen.toString() !== "") setSource(screen, {area: area})
    onLoaded: wire(item)
}
