import QtQuick

// A one-line field of the friends panel. Its text is a window text linked both ways: typing
// reports each edit, and a value that assistive technology sets counts as an edit too.
DialogField {
    id: field

    function report_outside_edit() {
        if (field.input.text !== field.text) field.edited(field.input.text);
    }

    // A value set by assistive technology is no keystroke: once it has settled, a text the
    // window has not seen goes out as typing does. Typed text went out already.
    Connections {
        target: field.input
        function onTextChanged() { Qt.callLater(field.report_outside_edit); }
    }
}
