import QtQuick
import QtTest
import QuorvaneStandIns

// Parts that take areas of the window interface, made on stand-in areas for the component tests.
// `area(kind, values)` is a stand-in ("home", "conversation", "call", "search") of those values, owned by
// the fixture so that it outlives the parts, as the window's areas do; `make(component, own)`
// makes a part in the window; `on(area, name)` counts the calls of the callback `name`.
// `chat_with(props)` makes the chat area of `chat_component` on a conversation of `props` (its
// width, when given, is the chat area's) and a call area, and `calls(chat, name)` counts the
// calls of whichever of the two has the callback.
Item {
    required property TestCase test
    property Component chat_component: null
    //! The conversation's values every chat area starts from.
    property var defaults: ({})

    readonly property var call_callbacks: ["start_call", "join_voice", "leave_voice", "set_peer_volume"]

    Component { id: home_c; HomeStandIn {} }
    Component { id: search_c; SearchStandIn {} }
    Component { id: conversation_c; ConversationStandIn {} }
    Component { id: call_c; CallStandIn {} }
    Component { id: spy_c; CallSpy {} }

    function area(kind, values) {
        const kinds = {home: home_c, conversation: conversation_c, call: call_c, search: search_c};
        return kinds[kind].createObject(this, values || {});
    }
    // In the window: the test case itself is never visible.
    function make(component, own) { return test.createTemporaryObject(component, parent, own || {}); }
    function on(area, name) { return test.createTemporaryObject(spy_c, parent, {area: area, name: name}); }

    function chat_with(props) {
        const values = Object.assign({}, defaults, props || {});
        const own = {};
        if ("width" in values) {
            own.width = values.width;
            delete values.width;
        }
        own.conversation = area("conversation", values);
        own.call = area("call");
        return make(chat_component, own);
    }
    function calls(chat, name) { return on(call_callbacks.indexOf(name) >= 0 ? chat.call : chat.conversation, name); }
}
