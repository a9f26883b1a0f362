import QtQuick

// Collects the script heap between two frames once its list has scrolled `span` pixels since the
// last collection. Rows coming into view fill the heap (each text a row is handed becomes a
// script string), and Qt 6.4's collector, which is not incremental, runs when the heap is full:
// inside the frame that fills it, 3 ms of marking and sweeping or more, twice that on a busy
// machine. Put off to the event loop, the collection runs after the frame that scrolled, long
// before the heap is full, so the collector never falls inside a frame while the list scrolls.
Connections {
    //! Pixels scrolled between two collections, about five screens: message rows fill the heap
    //! in some 20,000.
    property real span: 4000
    //! Collections made so far.
    property int collections: 0
    //! Pixels scrolled since the last collection, either way.
    property real scrolled: 0
    property real last_y: 0

    function onContentYChanged() {
        scrolled += Math.abs(target.contentY - last_y);
        last_y = target.contentY;
        if (scrolled < span) return;
        scrolled = 0;
        Qt.callLater(collect);
    }
    function collect() {
        gc();
        collections += 1;
    }
}
