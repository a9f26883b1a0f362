import QtQuick

// A place in a message row for a part that shows while its rule (`active`) holds. Unlike a
// plain Loader it keeps the part once made, out of the window while the rule does not hold: a row
// the list reuses for a message of another shape takes its parts out and puts them back, and
// creates none (creating a part cost more than the rest of a frame). Out of the window a part
// has no scene graph nodes to draw or skip, and the keyboard and assistive technology do not
// reach it. Read like a Loader: `item` is the part while it shows, else null; hidden, the slot
// takes no room in a Column or Row.
Item {
    id: slot
    property bool active: false
    property Component sourceComponent: null
    readonly property Item item: active ? part_loader.item : null
    //! Set the first time the rule holds; from then on the loader keeps the part.
    property bool made: false

    visible: active
    implicitWidth: part_loader.item ? part_loader.item.width : 0
    implicitHeight: part_loader.item ? part_loader.item.height : 0

    function place_kept_part() {
        if (active) made = true;
        part_loader.parent = active ? slot : null;
    }
    onActiveChanged: place_kept_part()
    Component.onCompleted: place_kept_part()

    // A Loader makes the part rather than `createObject`: a part made from script is owned by
    // the script heap, and every collection then marked about twice as many objects per part.
    Loader {
        id: part_loader
        active: slot.active || slot.made
        sourceComponent: slot.sourceComponent
    }
}
