.pragma library
// Finds the parts of a Qt Quick tree by their object names, for the QML tests of both folders.
// A Loader's item is a visual child of the Loader, so a search by name finds the Loader itself.

//! The first item below `item`, depth first, whose objectName is `name`; null when none is.
function find(item, name) {
    if (!item) return null;
    for (let i = 0; i < item.children.length; ++i) {
        const c = item.children[i];
        if (c.objectName === name) return c;
        const deeper = find(c, name);
        if (deeper) return deeper;
    }
    return null;
}

//! Every item below `item` whose objectName is `name`, depth first.
function find_all(item, name, out) {
    out = out || [];
    if (!item) return out;
    for (let i = 0; i < item.children.length; ++i) {
        const c = item.children[i];
        if (c.objectName === name) out.push(c);
        find_all(c, name, out);
    }
    return out;
}

//! Whether a Loader shows its part: while it is active, or, for a message row's kept part
//! (KeptSlot, which keeps the part made while it is hidden), while its rule holds.
function shows_part(loader) {
    return "part_shown" in loader ? loader.part_shown : loader.active;
}

//! The part named `name` below `item`: a Loader's item (null while it shows none), else the item
//! itself; null when nothing has that name.
function part(item, name) {
    const found = find(item, name);
    if (!found) return null;
    if ("sourceComponent" in found) return shows_part(found) ? found.item : null;
    return found;
}

//! The item of the Loader named `name` below `item` while it shows it; null otherwise.
function loaded(item, name) {
    const loader = find(item, name);
    return loader && shows_part(loader) ? loader.item : null;
}

//! The visible texts below `item` drawn beyond their box over what stands beside them: letters
//! wider than the box with no elision, no wrap and no clip of the text or its box to end them at
//! its edge. Each by its object name, or its text.
function overflowing_texts(item, out) {
    out = out || [];
    if (!item) return out;
    for (let i = 0; i < item.children.length; ++i) {
        const c = item.children[i];
        if (!c.visible) continue;
        // Text.ElideNone is 3 and Text.NoWrap 0; a TextInput has no elide and scrolls instead.
        const over = typeof c.text === "string" && c.text !== "" && c.elide === 3 && c.wrapMode === 0 &&
                     c.contentWidth > c.width + 1 && !c.clip && !c.parent.clip;
        if (over) out.push(c.objectName || c.text);
        overflowing_texts(c, out);
    }
    return out;
}
