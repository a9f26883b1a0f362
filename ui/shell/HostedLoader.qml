import QtQuick

// A slot that hosts a screen by name and wires it to `window_interface` by tables: each
// property named in `bound` follows the interface's property of the given name, and each signal
// named in `forwarded` calls the interface's callback of the given name with its arguments.
// A name the hosted screen does not declare is skipped; once the interface is gone, calls do
// nothing. The hosted screen's two-way texts are bound like the rest: the interface's callbacks
// that edit them set them at once, and the binding brings the text back.
Loader {
    id: slot
    property QtObject window_interface: null
    property var bound: ({})
    property var forwarded: ({})
    //! The window callback that leaves the screen: Escape calls it, and the way back of a
    //! screen that could not be loaded.
    property string leave: ""

    function go_back() {
        const w = slot.window_interface;
        if (w && leave !== "") w[leave]();
    }

    // Escape that nothing inside the screen took.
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
            const fallback = item[mine];  // the screen's own default, read while the interface is gone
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

    onLoaded: wire(item)
}
