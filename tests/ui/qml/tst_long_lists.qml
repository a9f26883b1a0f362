import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Lists that grow with the user's world build rows only for what is in view: the new-group form's
// friends and the message search's hits, each with hundreds of entries.
Item {
    id: root
    width: 800
    height: 700

    Component { id: list_c; ListModel {} }
    Component { id: form_c; NewGroupForm { sidebar_width: 300 } }
    Component {
        id: search_c
        MessageSearchDialog { width: 800; height: 700 }
    }
    AreaFixture { id: fixture; test: lists_test }

    TestCase {
        id: lists_test
        name: "LongLists"
        when: windowShown

        function many(n, row) {
            const model = createTemporaryObject(list_c, root);
            for (let i = 0; i < n; ++i) model.append(row(i));
            return model;
        }

        function test_the_new_group_form_builds_only_the_friends_in_view() {
            const friends = many(500, i => ({id: "u" + i, name: "friend " + i, selected: false}));
            const form = createTemporaryObject(form_c, root, {group_pick_friends: friends});
            const list = Tree.find(form, "GroupFriendList");
            waitForRendering(form);
            const built = Tree.find_all(list, "GroupMemberPickRow").length;
            verify(built > 0 && built < 40, "rows built: " + built);
            // The form stays a form: the list scrolls inside it at eight rows.
            verify(form.height < 400, "form height " + form.height);
            verify(list.contentHeight > list.height);
            // The last friend can be reached and picked.
            list.positionViewAtEnd();
            waitForRendering(form);
            const last = Tree.find_all(list, "GroupMemberPickRow").filter(r => r.label === "friend 499")[0];
            verify(last !== undefined, "the last friend is shown at the end");
            const spy = signalSpy.createObject(root, {target: form, signalName: "toggle_group_member"});
            mouseClick(Tree.find(last, "PickBox"));
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], "u499");
            // A short list is as high as its rows.
            const few = createTemporaryObject(form_c, root, {group_pick_friends: many(2, i => ({id: "f" + i, name: "f" + i, selected: false}))});
            const short_list = Tree.find(few, "GroupFriendList");
            waitForRendering(few);
            compare(short_list.height, short_list.contentHeight);
            compare(Tree.find_all(short_list, "GroupMemberPickRow").length, 2);
        }

        function test_the_search_builds_only_the_hits_in_view() {
            const hits = many(1000, i => ({text: "hit " + i}));
            const search = fixture.area("search", {message_search_results: hits});
            const jumps = fixture.on(search, "jump_to_search_result");
            const dialog = createTemporaryObject(search_c, root, {area: search});
            const list = Tree.find(dialog, "MessageSearchResults");
            waitForRendering(dialog);
            verify(!Tree.find(dialog, "NoSearchResultsText").active);
            const built = Tree.find_all(list, "MessageSearchResultRow").length;
            verify(built > 0 && built < 40, "rows built: " + built);
            list.positionViewAtEnd();
            waitForRendering(dialog);
            const last = Tree.find_all(list, "MessageSearchResultRow").filter(r => r.text === "hit 999")[0];
            verify(last !== undefined, "the last hit is shown at the end");
            mouseClick(last);
            compare(jumps.count, 1);
            compare(jumps.signalArguments[0][0], 999);
        }
    }

    Component { id: signalSpy; SignalSpy {} }
}
