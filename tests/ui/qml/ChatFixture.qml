import QtQuick
import QtTest
import QuorvaneStandIns

// A chat area on stand-in areas, for the component tests: `chat_with(props)` makes the chat
// area of `chat_component` with a stand-in conversation area of `props` (its width, when given,
// is the chat area's) and a stand-in call area; `calls(chat, name)` counts the calls of the
// callback `name` of whichever of the two areas has it.
Item {
    required property TestCase test
    required property Component chat_component
    //! The conversation's values every chat area starts from.
    property var defaults: ({})

    readonly property var call_callbacks: ["start_call", "join_voice", "leave_voice", "set_peer_volume"]

    Component { id: conversation_c; ConversationStandIn {} }
    Component { id: call_c; CallStandIn {} }
    Component { id: spy_c; CallSpy {} }

    function chat_with(props) {
        const values = Object.assign({}, defaults, props || {});
        const own = {};
        if ("width" in values) {
            own.width = values.width;
            delete values.width;
        }
        // The areas outlive every chat area, as the window's do: the fixture owns them.
        own.conversation = conversation_c.createObject(this, values);
        own.call = call_c.createObject(this);
        // In the window: the test case itself is never visible.
        return test.createTemporaryObject(chat_component, parent, own);
    }
    function calls(chat, name) {
        const area = call_callbacks.indexOf(name) >= 0 ? chat.call : chat.conversation;
        return test.createTemporaryObject(spy_c, parent, {area: area, name: name});
    }
}
