import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// Friend requests between people, in the real window against the real core and the loopback
// backend: ann on the first client finds ben by name and sends a request with a note (from the
// field or from his row), ben sees it arrive on the second client and answers it beside others,
// the rows follow what became of the request, and ann withdraws one she sent.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "FriendRequests"
        when: windowShown

        property TwoClients two: TwoClients { test: test }

        function init() { harness.restart_two(); }

        function add_people(names) {
            for (const name of names) harness.add_user(name, "secret-pass-1", name + "@example.org", true);
        }

        //! Opens a window on each client and signs `a` in on the first, `b` on the second.
        function open_pair(a, b) {
            const first = two.open_window(main_window, root, harness.bridge);
            const second = two.open_window(main_window, root, harness.second_bridge);
            two.sign_in(harness.bridge, a);
            two.sign_in(harness.second_bridge, b);
            return [first, second];
        }

        function part(w, name) { return Tree.part(w.contentItem, name); }
        function rows(w, name) { return Tree.find_all(w.contentItem, name).filter(r => r.visible); }
        function row_of(w, name, shown_name) {
            return rows(w, name).filter(r => (r.display_name !== undefined ? r.display_name : r.name) === shown_name)[0];
        }

        //! Clicks `item` where the user sees it: the panel scrolls what takes the keyboard into view.
        function click(item) {
            verify(item, "nothing to click");
            item.forceActiveFocus(Qt.TabFocusReason);
            waitForRendering(item);
            mouseClick(item);
        }

        function open_section(w, button, panel) {
            mouseClick(part(w, button));
            tryVerify(() => part(w, panel) !== null && part(w, panel).opacity === 1, 5000, panel + " shows");
            return part(w, panel);
        }

        //! Types `text` into the input named `name` of window `w`, replacing what it holds.
        function type_into(w, name, text) {
            const input = Tree.find(w.contentItem, name);
            verify(input, name);
            two.activate(w);
            tryVerify(() => {
                if (!input.activeFocus) mouseClick(input);
                return input.activeFocus;
            }, 5000, name + " takes the keyboard");
            input.selectAll();
            harness.type_text(w, text);
            tryCompare(input, "text", text);
        }

        function searches() { return harness.requests_to("GET", "/users/search"); }

        function test_a_search_a_request_with_a_note_and_its_answer() {
            add_people(["ann", "ben", "cara"]);
            const [wa, wb] = open_pair("ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            open_section(wa, "RailFriendsButton", "FriendsPanel");
            // The people the user does not know are suggested while nothing is searched.
            const suggested = () => harness.row_values(a.home.friend_suggestions, "username");
            tryVerify(() => suggested().indexOf("ben") >= 0 && suggested().indexOf("cara") >= 0, 10000);
            tryVerify(() => rows(wa, "SuggestionRow").length === suggested().length, 10000, "a row a suggestion");
            verify(part(wa, "SuggestionsHeader"));
            verify(!part(wa, "SearchResultsHeader"));

            // A suggestion's "Add" looks the person up: the name goes into the search.
            const cara_suggested = rows(wa, "SuggestionRow").filter(r => r.username === "cara")[0];
            click(Tree.find(cara_suggested, "SuggestionAddButton"));
            tryCompare(a.home, "people_search_query", "cara");
            tryCompare(Tree.find(wa.contentItem, "PeopleSearchInput"), "text", "cara");
            tryVerify(() => row_of(wa, "PeopleSearchRow", "cara") !== undefined, 10000);
            compare(searches(), 1);

            // One character, with or without "@", searches nothing; two do.
            type_into(wa, "PeopleSearchInput", "b");
            tryCompare(a.home, "people_search_query", "b");
            tryVerify(() => rows(wa, "PeopleSearchRow").length === 0);
            type_into(wa, "PeopleSearchInput", "@b");
            tryCompare(a.home, "people_search_query", "@b");
            compare(searches(), 1);
            type_into(wa, "PeopleSearchInput", "be");
            tryVerify(() => rows(wa, "PeopleSearchRow").length === 1, 10000);
            compare(searches(), 2);
            type_into(wa, "PeopleSearchInput", "@ben");
            tryVerify(() => searches() === 4, 10000);  // "@be" and "@ben"
            tryVerify(() => row_of(wa, "PeopleSearchRow", "ben") !== undefined, 10000);
            const found = row_of(wa, "PeopleSearchRow", "ben");
            compare(Tree.find(found, "SearchRowDetail").text, "@ben");
            verify(Tree.loaded(found, "SearchAddButton"));
            verify(Tree.loaded(found, "SearchBlockButton"));
            verify(!Tree.loaded(found, "SearchMessageButton"));
            // Results stand over the suggestions, which keep their own caption and do not repeat
            // whom the search found.
            verify(part(wa, "SearchResultsHeader"));
            verify(part(wa, "SuggestionsHeader"));
            tryVerify(() => rows(wa, "SuggestionRow").length === suggested().length, 10000, "a row a suggestion");
            compare(suggested().indexOf("ben"), -1);
            verify(suggested().indexOf("cara") >= 0);
            verify(Tree.find(wa.contentItem, "SuggestionsHeader").y > found.y);

            // A note of 200 characters goes with the request; Enter in the note sends it.
            const note = ("Hello Ben, it is Ann from the climbing club. ".repeat(5)).slice(0, 200);
            compare(note.length, 200);
            two.activate(wa);
            Tree.find(wa.contentItem, "RequestNoteInput").forceActiveFocus(Qt.TabFocusReason);
            harness.insert_text(wa, note);
            tryCompare(a.home, "friend_request_note", note);
            harness.key_click(wa, Qt.Key_Return);
            tryCompare(a, "toast_text", "Friend request sent", 10000);
            tryCompare(a.home, "friend_request_status", "Request sent");
            compare(part(wa, "FriendsPanelPart").text, "Request sent");
            // The search and the note are emptied, in the state and in their fields.
            tryCompare(a.home, "people_search_query", "");
            tryCompare(Tree.find(wa.contentItem, "PeopleSearchInput"), "text", "");
            tryCompare(Tree.find(wa.contentItem, "RequestNoteInput"), "text", "");

            // Cara asks ben too; both requests arrive on ben's client.
            harness.add_friend_request("cara", "ben", "");
            open_section(wb, "RailRequestsButton", "FriendRequestsPanel");
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 2, 10000);
            verify(part(wb, "AcceptAllButton"));
            verify(!part(wb, "NoPendingInvitesText"));
            const from_ann = row_of(wb, "IncomingRequestRow", "ann");
            verify(from_ann);
            compare(Tree.find(from_ann, "RequestSubtitle").text, "@ann · Just now");
            // The note shows whole, wrapped inside its box, and the box ends above the buttons.
            const text = Tree.find(from_ann, "RequestNoteText");
            compare(text.text, note);
            verify(text.lineCount > 1, "the note wraps");
            const box = Tree.loaded(from_ann, "IncomingRequestNote");
            verify(text.y + text.height <= box.height - 8 + 0.5);
            const accept = Tree.find(from_ann, "RequestAcceptButton");
            verify(box.mapToItem(from_ann, 0, box.height).y <= accept.mapToItem(from_ann, 0, 0).y - 8 + 0.5);
            // Cara sent no note: no box.
            verify(!Tree.loaded(row_of(wb, "IncomingRequestRow", "cara"), "IncomingRequestNote"));
            harness.screenshot(wb, "friend-requests-incoming");

            // Ben declines cara and accepts ann.
            click(Tree.find(row_of(wb, "IncomingRequestRow", "cara"), "RequestDeclineButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 1, 10000);
            click(Tree.find(row_of(wb, "IncomingRequestRow", "ann"), "RequestAcceptButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 0, 10000);
            tryVerify(() => part(wb, "NoPendingInvitesText") !== null);
            verify(!part(wb, "AcceptAllButton"));
            // Both now count each other as friends; cara is no one's friend.
            tryVerify(() => harness.row_values(a.home.friends, "name").join() === "ben", 10000);
            tryVerify(() => harness.row_values(b.home.friends, "name").join() === "ann", 10000);
            tryVerify(() => row_of(wa, "FriendRow", "ben") !== undefined, 10000);
            verify(!part(wa, "NoFriendsText"));

            // A new search shows ben as a friend: "Message" in place of "Add".
            type_into(wa, "PeopleSearchInput", "ben");
            tryVerify(() => {
                const r = row_of(wa, "PeopleSearchRow", "ben");
                return r && Tree.loaded(r, "SearchMessageButton") !== null;
            }, 10000);
            verify(!Tree.loaded(row_of(wa, "PeopleSearchRow", "ben"), "SearchAddButton"));

            // Cara asks ann: her search row offers "Accept", which makes them friends.
            harness.add_friend_request("cara", "ann", "");
            type_into(wa, "PeopleSearchInput", "cara");
            tryVerify(() => {
                const r = row_of(wa, "PeopleSearchRow", "cara");
                return r && Tree.loaded(r, "SearchAcceptButton") !== null;
            }, 10000);
            click(Tree.loaded(row_of(wa, "PeopleSearchRow", "cara"), "SearchAcceptButton"));
            tryVerify(() => harness.row_values(a.home.friends, "name").sort().join() === "ben,cara", 10000);
        }

        // The note typed above the results goes with the "Add" of a search row; the row then
        // offers no "Add" again, and once the request is accepted it offers "Message". Who is
        // online shows so in the suggestions and the requests.
        function test_a_search_rows_add_sends_the_note_and_the_row_follows() {
            add_people(["ann", "ben", "cara"]);
            const [wa, wb] = open_pair("ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            // Ben is online at the backend once a heartbeat of his is in. Nobody tells Ann of a
            // stranger's presence: a suggestions read before it would show him offline until the
            // list's next read, minutes later. Two more heartbeats once both are signed in hold
            // one of his (each client beats every 5 s).
            const beats = harness.requests_to("POST", "/presence/heartbeat");
            tryVerify(() => harness.requests_to("POST", "/presence/heartbeat") >= beats + 2, 15000, "both heartbeat");
            open_section(wa, "RailFriendsButton", "FriendsPanel");
            // Ben is signed in, cara is not.
            const suggestion = (name) => rows(wa, "SuggestionRow").filter(r => r.username === name)[0];
            tryVerify(() => suggestion("ben") !== undefined && suggestion("cara") !== undefined, 10000);
            tryVerify(() => suggestion("ben").online, 15000, "ben shows online");
            verify(!suggestion("cara").online);

            two.activate(wa);
            Tree.find(wa.contentItem, "RequestNoteInput").forceActiveFocus(Qt.TabFocusReason);
            harness.insert_text(wa, "Ann from the climbing club");
            tryCompare(a.home, "friend_request_note", "Ann from the climbing club");
            type_into(wa, "PeopleSearchInput", "ben");
            tryVerify(() => row_of(wa, "PeopleSearchRow", "ben") !== undefined, 10000);
            const searched = searches();
            click(Tree.loaded(row_of(wa, "PeopleSearchRow", "ben"), "SearchAddButton"));
            tryCompare(a, "toast_text", "Friend request sent", 10000);
            tryCompare(Tree.find(wa.contentItem, "RequestNoteInput"), "text", "");
            tryVerify(() => {
                const r = row_of(wa, "PeopleSearchRow", "ben");
                return r && Tree.loaded(r, "SearchPendingText") !== null && !Tree.loaded(r, "SearchAddButton");
            }, 10000, "the row shows the request pending");

            // Ben gets the note, and sees ann online.
            open_section(wb, "RailRequestsButton", "FriendRequestsPanel");
            tryVerify(() => row_of(wb, "IncomingRequestRow", "ann") !== undefined, 10000);
            compare(Tree.find(row_of(wb, "IncomingRequestRow", "ann"), "RequestNoteText").text, "Ann from the climbing club");
            tryVerify(() => row_of(wb, "IncomingRequestRow", "ann").online, 15000, "ann shows online");
            click(Tree.find(row_of(wb, "IncomingRequestRow", "ann"), "RequestAcceptButton"));

            // Ann's row, still the same search, now offers the conversation.
            tryVerify(() => {
                const r = row_of(wa, "PeopleSearchRow", "ben");
                return r && Tree.loaded(r, "SearchMessageButton") !== null && !Tree.loaded(r, "SearchAddButton");
            }, 10000, "the row offers Message");
            compare(searches(), searched);
        }

        // A suggestion's or a request's dot follows the one presence rule: these rows know no
        // last-seen time, so only "online", "idle" and "dnd" are green; no presence, "invisible"
        // and any other text are grey.
        function test_suggestion_and_request_dots_follow_the_presence_rule() {
            add_people(["ann", "ben"]);
            const cases = [
                // name, presence (null: none given), green
                ["una", "online", true],
                ["dot", "dnd", true],
                ["ida", "idle", true],
                ["vic", "invisible", false],
                ["ash", "away", false],
                ["nan", null, false],
            ];
            const user = (name, presence) => {
                const u = {id: "u-" + name, username: name, display_name: name};
                if (presence !== null) u.presence = presence;
                return u;
            };
            harness.answer("GET", "/friends/suggestions", 200,
                           JSON.stringify({suggestions: cases.map(c => ({user: user(c[0], c[1])}))}));
            harness.answer("GET", "/friends/requests", 200, JSON.stringify({
                incoming: cases.map(c => ({id: "r-" + c[0], from: user(c[0], c[1]), note: ""})), outgoing: []}));
            const [wa, wb] = open_pair("ann", "ben");
            open_section(wa, "RailFriendsButton", "FriendsPanel");
            const suggestion = (name) => rows(wa, "SuggestionRow").filter(r => r.username === name)[0];
            tryVerify(() => cases.every(c => suggestion(c[0]) !== undefined), 10000, "every suggestion shows");
            for (const [name, presence, green] of cases) compare(suggestion(name).online, green, "suggestion " + name);
            open_section(wa, "RailRequestsButton", "FriendRequestsPanel");
            tryVerify(() => cases.every(c => row_of(wa, "IncomingRequestRow", c[0]) !== undefined), 10000,
                      "every request shows");
            for (const [name, presence, green] of cases)
                compare(row_of(wa, "IncomingRequestRow", name).online, green, "request " + name);
            harness.clear_answers();
        }

        function test_accept_all_and_withdrawing_a_request() {
            add_people(["ann", "ben", "cara", "dan", "evan"]);
            const [wa, wb] = open_pair("ann", "ben");
            const a = harness.bridge, b = harness.second_bridge;
            harness.add_friend_request("dan", "ben", "");
            harness.add_friend_request("evan", "ben", "see you there");
            open_section(wb, "RailRequestsButton", "FriendRequestsPanel");
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 2, 10000);
            click(part(wb, "AcceptAllButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 0, 10000);
            tryVerify(() => harness.row_values(b.home.friends, "name").sort().join() === "dan,evan", 10000);
            tryVerify(() => part(wb, "NoPendingInvitesText") !== null);
            // "Decline all" answers every request at once, and befriends no one.
            harness.add_friend_request("cara", "ben", "");
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 1, 10000);
            click(part(wb, "DeclineAllButton"));
            tryVerify(() => rows(wb, "IncomingRequestRow").length === 0, 10000);
            tryVerify(() => part(wb, "NoPendingInvitesText") !== null);
            compare(harness.row_values(b.home.friends, "name").sort().join(), "dan,evan");

            // Ann asks cara from a search row's "Add" (no note), then withdraws it.
            open_section(wa, "RailFriendsButton", "FriendsPanel");
            type_into(wa, "PeopleSearchInput", "ca");
            tryVerify(() => row_of(wa, "PeopleSearchRow", "cara") !== undefined, 10000);
            click(Tree.loaded(row_of(wa, "PeopleSearchRow", "cara"), "SearchAddButton"));
            tryCompare(a, "toast_text", "Friend request sent", 10000);
            // The row says so without a new search: it offers "Add" no more.
            tryVerify(() => {
                const r = row_of(wa, "PeopleSearchRow", "cara");
                return r && Tree.loaded(r, "SearchPendingText") !== null;
            }, 10000);
            const pending_row = row_of(wa, "PeopleSearchRow", "cara");
            verify(!Tree.loaded(pending_row, "SearchAddButton"));
            // "Pending…" takes the free width: Profile and Block end at the line's right edge.
            const block = Tree.loaded(pending_row, "SearchBlockButton");
            compare(Math.round(block.mapToItem(pending_row, block.width, 0).x), Math.round(pending_row.width - 10));

            open_section(wa, "RailRequestsButton", "FriendRequestsPanel");
            tryVerify(() => rows(wa, "OutgoingRequestRow").length === 1, 10000);
            const outgoing = rows(wa, "OutgoingRequestRow")[0];
            compare(Tree.find(outgoing, "OutgoingName").text, "cara");
            compare(Tree.find(outgoing, "OutgoingUsername").text, "@cara");
            compare(Tree.find(outgoing, "OutgoingSentText").text, "Sent · Just now");
            verify(!part(wa, "NoOutgoingRequestsText"));
            click(Tree.find(outgoing, "OutgoingCancelButton"));
            tryVerify(() => rows(wa, "OutgoingRequestRow").length === 0, 10000);
            tryVerify(() => part(wa, "NoOutgoingRequestsText") !== null);

            // While a request is on its way every row's "Add" reads "Sending…" and takes no click.
            harness.stall("POST", "/friends/requests");
            open_section(wa, "RailFriendsButton", "FriendsPanel");
            type_into(wa, "PeopleSearchInput", "an");
            // dan and evan, and whoever else the backend finds
            tryVerify(() => row_of(wa, "PeopleSearchRow", "dan") !== undefined && row_of(wa, "PeopleSearchRow", "evan") !== undefined, 10000);
            click(Tree.loaded(row_of(wa, "PeopleSearchRow", "dan"), "SearchAddButton"));
            tryCompare(a.home, "friend_request_pending", true, 10000);
            for (const r of rows(wa, "PeopleSearchRow")) {
                const add = Tree.loaded(r, "SearchAddButton");
                compare(add.label, "Sending\u2026");
                verify(!add.enabled);
                compare(add.opacity, 0.5);
            }
        }
    }
}
