import QtQuick

// A place in the conversation view for a part that exists only while its rule holds; the part
// itself is another screen's. Absent, it takes no room.
Loader {
    visible: active
}
