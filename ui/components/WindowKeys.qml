pragma Singleton
import QtQuick

// The window's two keys, Escape (close the innermost layer) and Control+K (search messages), as
// every part of a window hands them on. A text input takes the keyboard and claims Control+K for
// itself (delete to the end of the line) before any shortcut sees it, so each input offers its
// key presses here first. Several windows may share this object: the signals name the window.
QtObject {
    signal escape_pressed(var window)
    signal search_pressed(var window)

    //! A layer of one window's own that Escape closes before the window hears the key (an open
    //! menu): an object with `window` and `close()`, or null.
    property var layer: null

    //! Takes `event` when it is one of the two keys, for `window`; false for any other key.
    function take(event, window) {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0;
        const shift = (event.modifiers & Qt.ShiftModifier) !== 0;
        if (event.key === Qt.Key_Escape) {
            event.accepted = true;
            const own = layer;
            if (own && own.window === window) {
                layer = null;
                own.close();
            } else {
                escape_pressed(window);
            }
            return true;
        }
        if (event.key === Qt.Key_K && ctrl && !shift) {
            event.accepted = true;
            search_pressed(window);
            return true;
        }
        return false;
    }
}
