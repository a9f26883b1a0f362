import QtQuick

// A place in a message row for a part that shows while its rule (`part_shown`) holds. Unlike a
// plain slot it keeps the part once made, out of the window while the rule does not hold: a row
// the list reuses for a message of another shape takes its parts out and puts them back, and
// creates none (creating them cost a fifth of a scroll). Out of the window a part has no scene
// graph nodes to draw or skip, and neither the keyboard nor assistive technology reaches it.
// `item` stays set once made: read it while `part_shown` holds. Hidden, the slot takes no room
// in a Column or Row.
Loader {
    id: slot
    property bool part_shown: false
    //! Set the first time the rule holds; from then on the loader keeps the part.
    property bool made: false

    active: part_shown || made
    visible: part_shown

    function place_kept_part() {
        if (part_shown) made = true;
        if (item) item.parent = part_shown ? slot : null;
    }
    onPart_shownChanged: place_kept_part()
    onLoaded: place_kept_part()
}
