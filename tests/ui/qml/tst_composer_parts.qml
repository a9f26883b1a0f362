import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The composer's parts inside a chat area fed plain values: what exists, what it shows and which
// window callback each control raises. The composer against the backend is tested with the window.
Item {
    id: root
    width: 1000
    height: 700

    Component { id: chat_c; ChatArea { width: 700; height: 600 } }
    AreaFixture { id: fixture; test: parts_test; chat_component: chat_c; defaults: ({chat_visible: true}) }
    Component { id: typing_c; TypingLine { width: 400; animated: false } }
    Component { id: list_c; ListModel {} }

    function names_model(names) {
        const m = list_c.createObject(root);
        for (const n of names) m.append({text: n});
        return m;
    }

    TestCase {
        id: parts_test
        name: "ComposerParts"
        when: windowShown

        function cleanup() { UiScale.scale = 1.0; }

        // The clock readings the dots are known at: each dot trails the one before by 40°.
        function test_typing_dots_follow_the_clock_data() {
            return [
                {tag: "t 0", t: 0, up: [false, false, false]},
                {tag: "t 200", t: 200, up: [true, false, false]},
                {tag: "t 300", t: 300, up: [true, true, false]},
                {tag: "t 400", t: 400, up: [true, true, true]},
                {tag: "t 600", t: 600, up: [false, true, true]},
                {tag: "t 1200", t: 1200, up: [false, false, false]},
            ];
        }
        function test_typing_dots_follow_the_clock(data) {
            const line = createTemporaryObject(typing_c, root, {text: "Ada is typing\u2026", clock_ms: data.t});
            const dots = Tree.find_all(line, "TypingDot").sort((a, b) => a.x - b.x);
            compare(dots.length, 3);
            for (let i = 0; i < 3; ++i) {
                compare(dots[i].x, 2 + 8 * i);
                compare(dots[i].y, data.up[i] ? 2 : 4.5, "dot " + i);
                compare(dots[i].opacity, data.up[i] ? 1 : 0.35, "dot " + i);
            }
        }

        function test_the_typing_line_comes_and_goes_with_its_text() {
            const a = fixture.chat_with({});
            verify(!Tree.loaded(a, "TypingLine"));
            a.conversation.typing_line = "Ada is typing\u2026";
            const line = Tree.loaded(a, "TypingLine");
            verify(line);
            // The shipped line runs on the animation clock.
            verify(line.animated);
            a.conversation.typing_line = "Ada and Bo are typing\u2026";
            compare(Tree.loaded(a, "TypingLine"), line, "a new text keeps the line");
            compare(Tree.find(line, "TypingText").text, "Ada and Bo are typing\u2026");
            // A long text is cut at the line's end: one line, never wider than the column.
            a.conversation.typing_line = "Several people are typing\u2026 ".repeat(20);
            compare(Tree.find(line, "TypingText").lineCount, 1);
            compare(line.width, a.width - 28);
            UiScale.scale = 1.4;
            compare(Tree.find(line, "TypingText").font.pixelSize, 11);
            a.conversation.typing_line = "";
            verify(!Tree.loaded(a, "TypingLine"));
        }

        function test_the_strips_stack_in_order_above_the_input() {
            const a = fixture.chat_with({
                typing_line: "Ada is typing\u2026", composer_editing: true, composer_replying: true,
                composer_reply_line: "\u21A9  Replying to Ada: hi", composer_image_pending: true, chat_error: "Nope"});
            const order = ["TypingLine", "EditingBanner", "ReplyBanner", "AttachmentBar", "ComposerErrorLine"];
            let last = -1;
            for (const name of order) {
                const loader = Tree.find(a, name);
                verify(loader.active, name);
                verify(loader.y > last, name + " below the one before");
                compare(loader.x, 14, name);
                compare(loader.width, a.width - 28, name);
                last = loader.y;
            }
            compare(Tree.loaded(a, "ReplyBanner").height, 36);
            compare(Tree.loaded(a, "AttachmentBar").height, 60);
            compare(Tree.loaded(a, "ComposerErrorLine").height, 36);
            // Dropping the reply closes the gap: its 36 px and one 8-px spacing.
            const bar_y = Tree.find(a, "AttachmentBar").y;
            a.conversation.composer_replying = false;
            tryCompare(Tree.find(a, "AttachmentBar"), "y", bar_y - 44);
        }

        function test_notices_data() {
            return [
                {tag: "error", error: "Nope", warning: "", shown: "ComposerErrorLine", text: "\u26A0  Nope"},
                {tag: "error hides the warning", error: "Nope", warning: "Connecting secure channel\u2026", shown: "ComposerErrorLine", text: "\u26A0  Nope"},
                {tag: "warning as it is", error: "", warning: "Connecting secure channel\u2026", shown: "ComposerWarningLine", text: "Connecting secure channel\u2026"},
                {tag: "nothing", error: "", warning: "", shown: "", text: ""},
            ];
        }
        function test_notices(data) {
            const a = fixture.chat_with({chat_error: data.error, composer_link_status: data.warning});
            for (const name of ["ComposerErrorLine", "ComposerWarningLine"])
                compare(Tree.loaded(a, name) !== null, name === data.shown, name);
            if (data.shown) {
                const text = Tree.find(Tree.loaded(a, data.shown), "NoticeText");
                compare(text.text, data.text);
                compare(text.color, (data.shown === "ComposerErrorLine" ? Theme.error : Theme.warning));
            }
        }

        function test_a_long_error_ends_in_an_ellipsis_inside_its_bar() {
            const a = fixture.chat_with({chat_error: "Something went wrong ".repeat(40)});
            const line = Tree.loaded(a, "ComposerErrorLine");
            const text = Tree.find(line, "NoticeText");
            verify(text.truncated);
            compare(text.lineCount, 1);
            compare(line.height, 36);
        }

        function test_mention_rows_colour_and_highlight() {
            const a = fixture.chat_with({composer_suggestions: names_model(["alice", "everyone", "Everyone"])});
            const popup = Tree.loaded(a, "MentionPopup");
            verify(popup);
            const rows = () => Tree.find_all(popup, "MentionRow").sort((p, q) => p.y - q.y);
            tryVerify(() => rows().length === 3);
            // The popup takes its rows' height once they are laid out, a frame after they exist.
            tryCompare(popup, "height", 28 * 3 + 6);
            compare(popup.width, a.width - 28);
            compare(rows()[0].width, a.width - 36);
            compare(Tree.find(rows()[0], "MentionName").text, "@alice");
            compare(Tree.find(rows()[0], "MentionName").color, Theme.accent);
            compare(Tree.find(rows()[1], "MentionName").color, Theme.warning);
            compare(Tree.find(rows()[2], "MentionName").color, Theme.accent, "only the exact name is amber");
            // The keyboard's row and a hovered one are highlighted together.
            a.mention_selection = 1;
            verify(!rows()[0].selected && rows()[1].selected);
            mouseMove(rows()[2], 20, 10);
            tryVerify(() => rows()[2].hovered);
            compare(rows()[1].color, Theme.hover);
            compare(rows()[2].color, Theme.hover);
            compare(rows()[0].color, Qt.color("transparent"));
            const picked = fixture.calls(a, "insert_mention");
            mouseClick(rows()[2]);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "Everyone");
            a.conversation.composer_suggestions = names_model([]);
            verify(!Tree.loaded(a, "MentionPopup"), "an empty list shows no popup");
        }

        function test_a_shorter_list_keeps_the_keyboard_row_and_enter_takes_the_last() {
            const a = fixture.chat_with({composer_suggestions: names_model(["ada", "bo", "cy"])});
            const picked = fixture.calls(a, "insert_mention");
            const submitted = fixture.calls(a, "submit_composer");
            Tree.find(a, "ComposerInput").forceActiveFocus();
            keyClick(Qt.Key_Down); keyClick(Qt.Key_Down);
            compare(a.mention_selection, 2);
            a.conversation.composer_suggestions = names_model(["ada", "bo"]);
            compare(a.mention_selection, 2);
            const rows = () => Tree.find_all(Tree.loaded(a, "MentionPopup"), "MentionRow");
            tryVerify(() => rows().length === 2);
            verify(rows().every(r => !r.selected), "no row is highlighted");
            keyClick(Qt.Key_Return);
            compare(picked.count, 1);
            compare(picked.signalArguments[0][0], "bo");
            compare(submitted.count, 0);
        }

        function test_each_control_raises_its_callback_data() {
            return [
                {tag: "+", part: "AttachImageButton", props: {}, signal: "pick_attachment_image"},
                {tag: "start a voice note", part: "VoiceNoteButton", props: {}, signal: "start_voice_note"},
                {tag: "stop the voice note", part: "VoiceNoteButton", props: {chat_recording: true}, signal: "stop_voice_note"},
                {tag: "cancel the edit", part: "EditCancelButton", props: {composer_editing: true}, signal: "stop_editing"},
                {tag: "cancel the reply", part: "ReplyCancelButton", props: {composer_replying: true}, signal: "drop_reply_target"},
                {tag: "remove the attachment", part: "AttachmentRemoveButton", props: {composer_image_pending: true}, signal: "remove_attachment"},
            ];
        }
        function test_each_control_raises_its_callback(data) {
            const a = fixture.chat_with(data.props);
            const spies = {};
            for (const s of ["pick_attachment_image", "start_voice_note", "stop_voice_note",
                             "remove_attachment", "stop_editing", "drop_reply_target"])
                spies[s] = fixture.calls(a, s);
            let control = Tree.loaded(a, data.part);
            if (!control) control = Tree.find(a, data.part);
            verify(control, data.part);
            mouseClick(control);
            for (const s in spies)
                compare(spies[s].count, s === data.signal ? 1 : 0, s);
        }

        function test_the_voice_button_while_recording() {
            const a = fixture.chat_with({});
            const button = Tree.loaded(a, "VoiceNoteButton");
            const face = Tree.find(button, "CircleButtonFace");
            compare(button.glyph, "\uD83C\uDFA4");
            compare(face.color, Theme.control);
            a.conversation.chat_recording = true;
            compare(button.glyph, "\u25A0");
            mouseMove(button, 15, 15);
            tryCompare(face, "color", Theme.alert);
            compare(face.border.color, Theme.alert);
        }

        function test_placeholder_and_buttons_follow_editing_and_posting_data() {
            return [
                {tag: "normal", props: {}, x: 82, buttons: true, cancel: false},
                {tag: "editing", props: {composer_editing: true}, x: 14, buttons: false, cancel: true},
                {tag: "may not post", props: {composer_enabled: false}, x: 14, buttons: false, cancel: false},
            ];
        }
        function test_placeholder_and_buttons_follow_editing_and_posting(data) {
            const a = fixture.chat_with(Object.assign({composer_placeholder: "Type a message..."}, data.props));
            compare(Tree.find(a, "ComposerHint").x, data.x);
            compare(Tree.loaded(a, "ComposerHint").text, "Type a message...");
            compare(Tree.loaded(a, "AttachImageButton") !== null, data.buttons);
            compare(Tree.loaded(a, "VoiceNoteButton") !== null, data.buttons);
            const cancel = Tree.loaded(a, "EditCancelButton");
            compare(cancel !== null, data.cancel);
            if (cancel) {
                compare(cancel.width, 80);
                compare(cancel.height, 34);
            }
        }

        function test_the_reply_cancel_keeps_its_width_beside_a_long_line() {
            const a = fixture.chat_with({composer_replying: true,
                                                          composer_reply_line: "\u21A9  Replying to Ada: " + "long ".repeat(200)});
            const banner = Tree.loaded(a, "ReplyBanner");
            const cancel = Tree.find(banner, "ReplyCancelButton");
            const text = Tree.find(banner, "ReplyText");
            compare(cancel.width, Tree.find(cancel, "FrameButtonLabel").implicitWidth + 20);
            compare(cancel.x + cancel.width, banner.width - 10);
            compare(text.x + text.width + 10, cancel.x);
            compare(text.lineCount, 1);
        }
    }
}
