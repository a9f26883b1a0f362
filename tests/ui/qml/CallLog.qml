import QtQuick

// Records the callbacks a stand-in area receives (its `called` signal), by name.
Item {
    property QtObject area: null
    property var log: []

    //! How many times `name` was called.
    function count(name) { return log.filter(c => c.name === name).length; }
    //! The arguments of the `i`-th call of `name`.
    function args(name, i) { return log.filter(c => c.name === name)[i].args; }

    Connections {
        target: area
        function onCalled(name, args) { log.push({name: name, args: args}); }
    }
}
