import QtQuick

// Counts the calls of one callback of a stand-in area (its `called` signal), as SignalSpy counts
// a signal: `count` and the arguments of each call in `signalArguments`.
Item {
    property QtObject area: null
    property string name: ""
    property int count: 0
    property var signalArguments: []

    Connections {
        target: area
        function onCalled(called, args) {
            if (called !== name) return;
            signalArguments.push(args);
            ++count;
        }
    }
}
