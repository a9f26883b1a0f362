import QtQuick
import QtTest
import Quorvane

// A long history read back with the pointer and the wheel of the window system: the window is a
// real X window on a private desktop, and xdotool presses, drags and turns there as the user's
// own devices do. The scroll bar's handle dragged to its top and held there brings the first of
// 10,000 messages into view within a minute, each message once and in order; the wheel moves the
// list as far as it is turned, and never to the end.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "MessageHistoryXWindow"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property HistoryDriver history: HistoryDriver { test: test; ui: test.ui; window: main_window; window_parent: root }

        function init() {
            verify(typeof x_input !== "undefined", "the file runs on a private X desktop (QUORVANE_TEST_X_WINDOWS)");
            harness.restart();
        }
        // A case that failed holding the button lets it go.
        function cleanup() { if (typeof x_input !== "undefined") x_input.xdotool(["mouseup", "1"]); }

        // xdotool on the private display, each step a run of its own.
        function xdo(args) { compare(x_input.xdotool(args.map(String)), 0, "xdotool " + args.join(" ")); }
        // Moves the pointer onto (x, y) of `item`, on the screen.
        function point_at(item, x, y) {
            const p = item.mapToGlobal(x, y);
            xdo(["mousemove", "--sync", Math.round(p.x), Math.round(p.y)]);
        }
        // Turns the wheel `notches` notches, up (button 4) or down (5), as fast as a spun wheel.
        function turn_wheel(notches, up) {
            xdo(["click", "--repeat", notches, "--delay", 8, up ? 4 : 5]);
        }

        // Waits until the list has taken the input and come to rest (still for 100 ms): xdotool
        // is done once the X server has the events, and the window takes them a moment later.
        // With `from`, the list is first seen to leave it. Gives when it last moved.
        function come_to_rest(l, from) {
            if (from !== undefined) tryVerify(() => l.contentY !== from, 5000, "the list moves from " + from);
            let last = l.contentY;
            let moved = Date.now();
            while (Date.now() - moved < 5000) {
                wait(20);
                if (l.contentY !== last || l.moving) {
                    last = l.contentY;
                    moved = Date.now();
                } else if (Date.now() - moved >= 100) {
                    return moved;
                }
            }
            fail("the list is still moving");
        }

        // Qt reads X's wheel as the travel of the pointer's scroll valuator since the position
        // it last knew, so a window's first turn can come as part of a notch (once seen: 44 px
        // of 120, and the turn back went unseen). One turn up and back down to the end first,
        // so each turn measured starts from a known position.
        function wake_the_wheel(l) {
            turn_wheel(1, true);
            come_to_rest(l);
            for (let k = 0; k < 5 && !l.atYEnd; ++k) {
                turn_wheel(1, false);
                come_to_rest(l);
            }
            tryVerify(() => l.atYEnd && l.follow_end && !l.moving, 5000, "the list is back at its end");
        }

        function first_message_in_view() {
            if (!harness.bridge.conversation.history_start_shown) return false;
            return history.rows_in_view().some(r => r.body === "history 0");
        }

        // The user presses the handle by its middle and drags it to the bar's top (or past it,
        // onto the header above), or presses the track above the handle, and holds it there: the
        // list climbs page by page, however short the handle grows as pages come. It never goes
        // back to the newest message, and no page is asked for twice.
        function test_the_handle_dragged_to_the_top_and_held_reaches_the_first_message_data() {
            return [
                {tag: "10,000 messages, held at the bar's top", count: 10000, hold: 2, on: "handle"},
                {tag: "10,000 messages, dragged past the bar onto the header", count: 10000, hold: -38, on: "handle"},
                {tag: "10,000 messages, held 10 px below the bar's top", count: 10000, hold: 10, on: "handle"},
                {tag: "10,000 messages, held 30 px below the bar's top", count: 10000, hold: 30, on: "handle"},
                {tag: "10,000 messages, the track pressed 10 px below the top", count: 10000, hold: 10, on: "track"},
                {tag: "10,000 messages, the track pressed 30 px below the top", count: 10000, hold: 30, on: "track"},
                {tag: "1,000 messages, held at the bar's top", count: 1000, hold: 2, on: "handle"},
            ];
        }

        function test_the_handle_dragged_to_the_top_and_held_reaches_the_first_message(data) {
            history.open_group(data.count);
            const b = harness.bridge;
            const l = history.list();
            const bar = ui.part("MessageListScrollBar");
            verify(bar.size < 0.5);
            const x = bar.width / 2;
            const handle_top = bar.contentItem.y;
            const handle = handle_top + bar.contentItem.height / 2;
            // Held by its middle, the handle stands at the top wherever the pointer holds it.
            verify(data.hold < bar.contentItem.height / 2, "the handle is " + bar.contentItem.height + " px long");
            verify(data.hold < handle_top, "the track above the handle starts at " + handle_top);
            point_at(bar, x, data.on === "handle" ? handle : data.hold);
            wait(50);

            const started = Date.now();
            xdo(["mousedown", "1"]);
            tryVerify(() => bar.pressed, 5000, "the press reaches the bar");
            if (data.on === "handle") {
                // In steps of 20 px, ending where it is held. A move to where the pointer already
                // is would hold xdotool's --sync for seconds.
                for (let y = handle - 20; y > data.hold + 1; y -= 20) {
                    point_at(bar, x, y);
                    wait(16);
                }
                point_at(bar, x, data.hold);
            }

            // Held: watched as the user watches, a frame or so apart.
            let jumps = 0;
            while (!first_message_in_view() && Date.now() - started < 60000) {
                if (l.atYEnd || l.follow_end) ++jumps;
                wait(20);
            }
            const took = Date.now() - started;
            const pages = history.older_pages();
            console.log(data.tag + ": the first in view " + took + " ms after the press, " + pages.length +
                        " older pages, " + (took / Math.max(pages.length, 1)).toFixed(1) + " ms a page");
            verify(first_message_in_view(), "the first message is in view within 60 s of the press: " +
                   history.bodies().length + " messages loaded after " + took + " ms");
            verify(took < 60000, "the first message came after " + took + " ms");
            compare(jumps, 0, "the list went to its newest message while the handle was held");
            verify(bar.pressed, "the bar is held all the way");
            xdo(["mouseup", "1"]);

            history.compare_all_in_order(data.count);
            const asked = {};
            for (const page of pages) {
                if (asked[page]) fail("asked twice: " + page);
                asked[page] = true;
            }
            // At the first message, held or let go, nothing more is asked for.
            wait(300);
            compare(history.older_pages().length, pages.length);
            compare(history.top_line(), "Beginning of the conversation");
            verify(l.atYBeginning);
        }

        // The wheel turned from rest at the newest message: n notches move the list n times as
        // far as one, upwards, away from the end; the same notches down bring it back to the end,
        // which it follows again.
        function test_the_wheel_moves_the_list_in_proportion_to_its_turn() {
            // The two by turns, each row with its author's name: a newest page tall enough for
            // a fast spin's notches.
            harness.add_friends("reader", "ada");
            const group = harness.add_group("Archive", ["reader", "ada"]);
            for (let i = 0; i < 150; ++i) {
                harness.add_message(group, i % 2 ? "ada" : "reader", "history " + i);
                wait(2);
            }
            history.open_signed_in(group, "history 149");
            const l = history.list();
            point_at(l, l.width / 2, l.height / 2);
            wait(50);
            wake_the_wheel(l);
            const turn = (notches, up) => {
                const from = l.contentY;
                const started = Date.now();
                turn_wheel(notches, up);
                const took = come_to_rest(l, from) - started;
                if (up) console.log(notches + " notches up: " + (from - l.contentY) + " px in " + took + " ms");
                return from - l.contentY;
            };
            const one = turn(1, true);
            verify(one > 20, "one notch moves the list up: " + one);
            turn(1, false);
            tryVerify(() => l.atYEnd, 2000, "one notch down is back at the end");

            let last = one;
            for (const notches of [2, 5, 10, 25]) {
                verify(l.contentY - l.originY > notches * one + 50,
                       "room for " + notches + " notches: " + (l.contentY - l.originY) + " px");
                const up = turn(notches, true);
                verify(Math.abs(up - notches * one) <= 2 + 0.02 * notches * one,
                       notches + " notches move the list " + up + " px, one " + one);
                verify(up > last, notches + " notches move " + up + ", fewer moved " + last);
                last = up;
                verify(!l.atYEnd && !l.follow_end, "the list left the end");
                const down = turn(notches, false);
                verify(Math.abs(down + up) <= 2 + 0.02 * notches * one, notches + " notches down move " + -down + ", up " + up);
                tryVerify(() => l.atYEnd && l.follow_end, 2000, notches + " notches down are back at the end");
            }
            verify(!harness.bridge.conversation.older_messages_loading);
            compare(history.older_pages_asked(), 0);
        }

        // Turned on at 50 notches a second, as a spun wheel turns, the wheel takes the list as far
        // as it is turned, across the older pages that come meanwhile: they are asked for early
        // enough that the list never waits at the top of what is loaded, and the first of 10,000
        // messages comes into view within two minutes of turning.
        function test_the_wheel_turned_at_fifty_notches_a_second_reaches_the_first_message() {
            history.open_group(10000);
            const b = harness.bridge;
            const l = history.list();
            point_at(l, l.width / 2, l.height / 2);
            wait(50);
            wake_the_wheel(l);
            const one_from = l.contentY;
            turn_wheel(1, true);
            come_to_rest(l, one_from);
            const one = one_from - l.contentY;
            verify(one > 20, "one notch moves the list: " + one);

            // Each time the list stands at the top of what is loaded while older messages remain.
            let waits = 0;
            const count_wait = () => { if (l.atYBeginning && !b.conversation.history_start_shown) ++waits; };
            l.atYBeginningChanged.connect(count_wait);
            const fifty_a_second = (notches) => xdo(["click", "--repeat", notches, "--delay", 20, 4]);
            const started = Date.now();
            // Five seconds of turning, then at rest: 250 notches' distance, pages or not.
            const from = l.contentY;
            const rows = l.count;
            fifty_a_second(250);
            come_to_rest(l);
            const moved = from - l.contentY;
            console.log("250 notches at 50 a second: " + moved + " px of " + 250 * one + " (" + (moved / (250 * one)).toFixed(3) +
                        "), " + (l.count - rows) + " rows came above meanwhile, " + waits + " waits at the top");
            verify(l.count > rows, "older pages came meanwhile");
            verify(Math.abs(moved - 250 * one) <= 2 + 0.01 * 250 * one, "250 notches moved " + moved + " px, one " + one);

            // On to the first message, half a second of turning after the other.
            let notches = 251;
            while (!first_message_in_view()) {
                if (Date.now() - started > 120000) break;
                fifty_a_second(25);
                notches += 25;
            }
            const took = Date.now() - started;
            l.atYBeginningChanged.disconnect(count_wait);
            const pages = history.older_pages();
            console.log("10,000 messages: the first in view by the wheel at 50 notches a second after " + notches +
                        " notches in " + took + " ms (goal 120,000 ms), " + pages.length + " older pages, " + waits +
                        " waits at the top of what was loaded");
            verify(first_message_in_view(), "the first message is in view within 120 s of turning: " +
                   history.bodies().length + " messages loaded after " + took + " ms");
            compare(waits, 0, "the list waited at the top of what was loaded");
            verify(!l.atYEnd && !l.follow_end, "the list went to its end");
            history.compare_all_in_order(10000);
            const asked = {};
            for (const page of pages) {
                if (asked[page]) fail("asked twice: " + page);
                asked[page] = true;
            }
        }

        // Turned on and on, in bursts of ten notches, the wheel brings the first of 1,000 messages
        // into view: a burst that does not reach the top moves the list ten notches' distance, at
        // the top each page comes once, and the list never goes to its newest message.
        function test_the_wheel_turned_on_reaches_the_first_message() {
            history.open_group(1000);
            const b = harness.bridge;
            const l = history.list();
            point_at(l, l.width / 2, l.height / 2);
            wait(50);
            wake_the_wheel(l);
            const one_from = l.contentY;
            turn_wheel(1, true);
            come_to_rest(l, one_from);
            const one = one_from - l.contentY;
            verify(one > 20, "one notch moves the list: " + one);

            const started = Date.now();
            let notches = 1;
            let bursts = 0;
            while (!first_message_in_view() || !l.atYBeginning) {
                verify(Date.now() - started < 120000, "the first message is reached by the wheel: " +
                       history.bodies().length + " messages after " + notches + " notches");
                const from = l.contentY;
                const rows = l.count;
                const room = l.contentY - l.originY;
                turn_wheel(10, true);
                notches += 10;
                come_to_rest(l);
                verify(!l.atYEnd && !l.follow_end, "the list went to its end after " + notches + " notches");
                // Ten notches' distance, unless the top stopped it or rows came above meanwhile.
                if (room > 10 * one + 50 && l.count === rows && !b.conversation.older_messages_loading) {
                    const moved = from - l.contentY;
                    verify(Math.abs(moved - 10 * one) <= 2 + 0.02 * 10 * one, "ten notches moved " + moved + ", one " + one);
                    ++bursts;
                }
                if (l.atYBeginning && !b.conversation.history_start_shown)
                    tryVerify(() => !b.conversation.older_messages_loading && l.count > rows, 10000, "the page before comes");
            }
            const pages = history.older_pages();
            console.log("1,000 messages: the first in view by the wheel after " + notches + " notches in " +
                        (Date.now() - started) + " ms, " + pages.length + " older pages");
            // On a slow machine most bursts meet a page on its way; the case above weighs the
            // distance from rest, so one burst measured here is enough.
            verify(bursts > 0, "bursts measured away from the top: " + bursts);
            history.compare_all_in_order(1000);
            const asked = {};
            for (const page of pages) {
                if (asked[page]) fail("asked twice: " + page);
                asked[page] = true;
            }
        }
    }
}
