import QtQuick

// The row count of a list model, kept current without building a delegate for any row.
QtObject {
    id: counter
    property var model: null
    property int count: 0

    function refresh() { count = model ? model.rowCount() : 0; }
    onModelChanged: refresh()
    Component.onCompleted: refresh()

    property Connections watch: Connections {
        target: counter.model
        ignoreUnknownSignals: true
        function onRowsInserted() { counter.refresh(); }
        function onRowsRemoved() { counter.refresh(); }
        function onModelReset() { counter.refresh(); }
        function onLayoutChanged() { counter.refresh(); }
    }
}
