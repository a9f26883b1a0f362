import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The composer in the real window against the real core and the loopback backend, in a group of
// the signed-in user: sending with Enter, a new line with Shift+Enter, editing the
// last own message with Up, the reply banner, a mention picked from the popup, an image
// attachment with its size limit, and the length limit of a message.
Item {
    id: root
    Component { id: main_window; Main {} }

    // The messages of the window's message list (its day separators left out), read by role name.
    DelegateModel {
        id: message_rows
        model: harness.bridge ? harness.bridge.conversation.messages : null
        delegate: Item {}
    }
    function rows() {
        const out = [];
        for (let i = 0; i < message_rows.items.count; ++i) {
            const row = message_rows.items.get(i).model;
            if (!row.is_system) out.push(row);
        }
        return out;
    }
    function bodies() { return rows().map(m => m.body); }

    TestCase {
        id: test
        name: "Composer"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }

        function init() { harness.restart(); }

        // Signs "writer" in and opens a new group with the friend "ada", who stays away.
        function open_group() {
            harness.add_friends("writer", "ada");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("writer");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            tryVerify(() => harness.has_published_key("writer"), 10000);
            // The new-group form is the sidebar's; these are its messages.
            b.home.toggle_group_create();
            b.home.group_name_changed("Composers");
            b.home.toggle_group_member(harness.user_id("ada"));
            b.home.create_group();
            tryVerify(() => b.conversation.chat_title === "Composers", 10000, "the group opens");
            tryVerify(() => ui.shown("ConversationView"), 10000);
            tryCompare(ui.part("ConversationView"), "opacity", 1);
            tryCompare(b.conversation, "composer_enabled", true);
            focus_input();
            return w;
        }


        function input() { return ui.part("ComposerInput"); }

        function focus_input() {
            tryVerify(() => {
                if (!input().activeFocus) mouseClick(input());
                return input().activeFocus;
            }, 5000, "the composer takes the focus");
        }

        function send_line(text) {
            const before = bodies().length;
            harness.insert_text(ui.window, text);
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => bodies().length === before + 1, 10000, "sent: " + text);
            tryCompare(harness.bridge.conversation, "composer_text", "");
        }

        function shot(name) {
            waitForRendering(ui.window.contentItem);
            harness.screenshot(ui.window, name);
        }

        // A friend who is away: the direct conversation says why nothing goes, Enter says it again
        // and keeps the text, and Call says so at once instead of ringing.
        function test_an_offline_friend_is_told_of_before_anything_is_sent() {
            harness.add_friends("writer", "ada");
            const w = ui.open(main_window, root);
            const b = harness.bridge;
            b.auth_username_edited("writer");
            b.auth_password_edited("secret-pass-1");
            b.submit_auth_form();
            tryCompare(b, "app_screen", 2, 10000);
            b.home.open_direct_message(harness.user_id("ada"));
            tryVerify(() => b.conversation.chat_title === "ada", 10000, "the direct conversation opens");
            tryVerify(() => ui.shown("ConversationView"), 10000);
            const away = "ada is offline \u2014 messages go while you are both online";
            tryVerify(() => ui.part("ComposerWarningLine") && ui.part("ComposerWarningLine").text === away, 10000,
                      ui.part("ComposerWarningLine") ? ui.part("ComposerWarningLine").text : "no warning line");
            focus_input();
            harness.type_text(ui.window, "are you there?");
            harness.key_click(ui.window, Qt.Key_Return);
            tryCompare(b.conversation, "chat_error", away, 5000);
            tryVerify(() => ui.part("ComposerErrorLine") !== null && ui.part("ComposerErrorLine").text.endsWith(away));
            compare(b.conversation.composer_text, "are you there?");
            tryCompare(input(), "text", "are you there?");
            compare(bodies().length, 0);

            const calls = () => harness.request_log().filter(r => r.indexOf("/calls") >= 0).length;
            const before = calls();
            mouseClick(ui.part("CallButton"));
            tryCompare(b.conversation, "chat_error", "ada is offline \u2014 calls ring while you are both online", 5000);
            const card = ui.part("CallCard");
            verify(!card || !card.visible || Tree.find(card, "CallStatusLine").text.indexOf("Calling") < 0, "no call rings");
            compare(calls(), before);
        }

        function test_enter_sends_and_shift_enter_starts_a_new_line() {
            open_group();
            const hint = ui.part("ComposerHint");
            verify(hint);
            compare(hint.text, "Type a message...");
            compare(ui.find(ui.window.contentItem, "ComposerHint").x, 82);
            verify(ui.shown("AttachImageButton") && ui.shown("VoiceNoteButton"));
            shot("composer-empty");

            harness.type_text(ui.window, "first line");
            verify(!ui.shown("ComposerHint"));
            harness.key_click(ui.window, Qt.Key_Return, Qt.ShiftModifier);
            harness.type_text(ui.window, "second");
            compare(harness.bridge.conversation.composer_text, "first line\nsecond");
            compare(bodies().length, 0);
            shot("composer-two-lines");
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => bodies().length === 1, 10000);
            compare(bodies()[0], "first line\nsecond");
            // The sent text leaves the composer; the placeholder comes back.
            tryCompare(harness.bridge.conversation, "composer_text", "");
            compare(input().text, "");
            tryVerify(() => ui.shown("ComposerHint"));
        }

        // The cursor blinks while the user writes and rests, drawn, once nothing has moved it for a
        // while: the window then draws no frame at all, until the next key blinks it again.
        function test_the_cursor_rests_drawn_and_the_window_draws_nothing() {
            const w = open_group();
            const frame = ui.part("ComposerInputFrame");
            frame.cursor_rest = 1500;
            harness.type_text(w, "a");
            let frames = 0;
            const count = () => { ++frames; };
            w.frameSwapped.connect(count);
            const frames_over = (ms) => {
                const from = frames;
                wait(ms);
                return frames - from;
            };
            wait(300);
            verify(frames_over(1000) >= 1, "the cursor blinks while the user writes");
            wait(800);
            const resting = frames_over(1500);
            // Drawn: the cursor's column differs from the empty field beside it.
            const edit = input();
            const at = edit.mapToItem(w.contentItem, edit.cursorRectangle.x, edit.cursorRectangle.y + edit.cursorRectangle.height / 2);
            const beside = harness.pixel(w, Math.round(at.x) + 6, Math.round(at.y));
            const cursor = [Math.floor(at.x), Math.ceil(at.x)].some(x => !Qt.colorEqual(harness.pixel(w, x, Math.round(at.y)), beside));
            w.frameSwapped.disconnect(count);
            compare(resting, 0, "frames drawn while the cursor rests");
            verify(cursor, "the resting cursor is drawn");
            w.frameSwapped.connect(count);
            harness.type_text(w, "b");
            wait(300);
            const again = frames_over(1200);
            w.frameSwapped.disconnect(count);
            verify(again >= 2, "the next key blinks the cursor again: " + again + " frames");
            compare(harness.bridge.conversation.composer_text, "ab");
        }

        // The first message of a brand-new group, sent before its key is here: the composer says
        // it waits for the key, and the message goes by itself once the key is there.
        function test_a_message_sent_before_the_key_goes_once_the_key_is_there() {
            harness.hold("GET", "/conversations/{}/key-packages", 1500);
            open_group();
            harness.insert_text(ui.window, "the very first words");
            harness.key_click(ui.window, Qt.Key_Return);
            tryCompare(harness.bridge.conversation, "chat_error", "Encrypting\u2026 group key not ready yet. Wait a second or reopen the chat.", 5000);
            // No second Enter: it is sent as the key comes, and the composer is empty again.
            tryVerify(() => bodies().length === 1, 15000, "the message is sent by itself");
            compare(bodies()[0], "the very first words");
            tryCompare(harness.bridge.conversation, "composer_text", "");
            compare(harness.bridge.conversation.chat_error, "");
        }

        // Typing goes on right after Enter, before the core has answered anything: the sent text
        // leaves the field at once, what is typed after it stays, and the next Enter sends only that.
        function test_typing_right_after_enter_keeps_only_the_new_text() {
            open_group();
            const b = harness.bridge;
            harness.insert_text(ui.window, "on my way");
            harness.key_click(ui.window, Qt.Key_Return);
            // No event is handled between these calls: no snapshot reaches the window meanwhile.
            compare(input().text, "");
            harness.type_text(ui.window, "see you");
            compare(input().text, "see you");
            tryVerify(() => bodies().length === 1, 10000, "the first message arrives");
            compare(bodies()[0], "on my way");
            // Enter again; one pressed while the first send is still under way is not taken, and
            // the composer shows its text again.
            tryVerify(() => {
                if (bodies().length < 2 && b.conversation.composer_text === "see you")
                    harness.key_click(ui.window, Qt.Key_Return);
                return bodies().length === 2;
            }, 10000, "the second message arrives");
            compare(bodies(), ["on my way", "see you"]);
            tryCompare(b.conversation, "composer_text", "");
            compare(input().text, "");
        }

        // The send went out and its reply was lost: the composer keeps the text and says the message
        // may have been sent. Enter again looks at the conversation first; the backend kept
        // nothing here, so the message goes, once.
        function test_a_lost_reply_says_the_message_may_have_been_sent() {
            open_group();
            const b = harness.bridge;
            // The sends of messages, by the request log: "POST /conversations/<id>/messages".
            const sends = () => harness.request_log().filter(l => /^POST \/conversations\/[^/]+\/messages$/.test(l));
            harness.drop("POST", "/conversations/{}/messages");
            harness.insert_text(ui.window, "anyone?");
            harness.key_click(ui.window, Qt.Key_Return);
            // A group's key can come after Enter on a busy machine: the line says the composer
            // waits for it, and the message goes by itself when it comes.
            const lost = "\u26A0  No answer from the server: the message may have been sent. Sending it again checks first.";
            tryVerify(() => ui.shown("ComposerErrorLine") && ui.find(ui.part("ComposerErrorLine"), "NoticeText").text === lost,
                      15000, "the composer says the message may have been sent");
            compare(b.conversation.composer_text, "anyone?");
            compare(sends().length, 1);
            shot("composer-maybe-sent");

            harness.clear_answers();
            focus_input();
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => bodies().length === 1, 10000);
            compare(bodies()[0], "anyone?");
            tryCompare(b.conversation, "composer_text", "");
            tryVerify(() => !ui.shown("ComposerErrorLine"));
            compare(sends().length, 2);
            const group = sends()[0].split("/")[2];
            compare(harness.stored_messages(group), 1);
        }

        function test_up_edits_the_last_own_message_and_cancel_leaves_the_edit() {
            open_group();
            const b = harness.bridge;
            send_line("first");
            send_line("secnod");
            // The input frame's width with nothing beside it; "Cancel" takes 88 of it while editing.
            const frame = ui.part("ComposerInputFrame");
            const full = frame.width;
            harness.key_click(ui.window, Qt.Key_Up);
            tryCompare(b.conversation, "composer_editing", true);
            tryCompare(frame, "width", full - 88);
            tryCompare(input(), "text", "secnod");
            compare(b.conversation.composer_send_label, "Save");
            verify(ui.shown("EditingBanner"));
            compare(ui.part("EditingBanner").text, "\u258C editing message");
            verify(ui.shown("EditCancelButton"));
            verify(!ui.shown("AttachImageButton") && !ui.shown("VoiceNoteButton"));
            shot("composer-editing");

            // The edited text replaces the message's.
            input().select(0, input().length);
            harness.insert_text(ui.window, "second");
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => bodies()[1] === "second", 10000);
            compare(bodies()[0], "first");
            tryCompare(b.conversation, "composer_editing", false);
            tryCompare(b.conversation, "composer_text", "");
            // Saved, the frame has its whole width back.
            tryCompare(frame, "width", full);

            // Up again, then "Cancel": the edit ends and the composer is empty.
            harness.key_click(ui.window, Qt.Key_Up);
            tryCompare(b.conversation, "composer_editing", true);
            tryCompare(input(), "text", "second");
            ui.click("EditCancelButton");
            tryCompare(b.conversation, "composer_editing", false);
            tryCompare(input(), "text", "");
            verify(!ui.shown("EditingBanner") && !ui.shown("EditCancelButton"));
            tryVerify(() => ui.shown("AttachImageButton"));
            tryCompare(frame, "width", full);
            compare(bodies().length, 2);
        }

        function test_the_reply_banner_shows_the_target_and_its_cancel_drops_it() {
            open_group();
            const b = harness.bridge;
            send_line("question?");
            const asked = rows()[0];
            // The row's "Reply" entry is the message list's; this is its callback.
            b.conversation.reply_to_message(asked.id, asked.author_name, asked.body);
            tryVerify(() => ui.shown("ReplyBanner"));
            compare(ui.part("ReplyText").text, "\u21A9  Replying to " + asked.author_name + ": question?");
            shot("composer-reply");
            mouseClick(ui.part("ReplyCancelButton"));
            tryVerify(() => !ui.shown("ReplyBanner"));
            compare(b.conversation.composer_replying, false);

            // A reply that goes out takes its banner with it.
            b.conversation.reply_to_message(asked.id, asked.author_name, asked.body);
            tryVerify(() => ui.shown("ReplyBanner"));
            focus_input();
            send_line("answer");
            tryVerify(() => !ui.shown("ReplyBanner"));
            compare(rows()[1].reply_line.length > 0, true);
        }

        function test_a_mention_is_picked_from_the_popup_by_keys_and_by_click() {
            open_group();
            harness.type_text(ui.window, "hi @");
            tryVerify(() => ui.shown("MentionPopup"));
            // The group's members and "everyone", sorted; "everyone" in amber.
            const rows = () => Tree.find_all(ui.part("MentionPopup"), "MentionRow").sort((p, q) => p.y - q.y);
            tryVerify(() => rows().length === 2);
            compare(rows()[0].name, "ada");
            compare(rows()[1].name, "everyone");
            compare(ui.find(rows()[0], "MentionName").color, Qt.color("#8B5CF6"));
            compare(ui.find(rows()[1], "MentionName").color, Qt.color("#F0B232"));
            verify(rows()[0].selected);
            shot("composer-mentions");

            harness.key_click(ui.window, Qt.Key_Down);
            verify(rows()[1].selected && !rows()[0].selected);
            harness.key_click(ui.window, Qt.Key_Return);
            tryCompare(input(), "text", "hi @everyone ");
            tryVerify(() => !ui.shown("MentionPopup"));
            compare(bodies().length, 0, "Enter picked the name and sent nothing");

            // A click picks as Enter does.
            harness.type_text(ui.window, "and @a");
            tryVerify(() => ui.shown("MentionPopup") && rows().length === 1 && rows()[0].name === "ada");
            // The column lays the shorter popup out on the next frame: click where it stands then.
            waitForRendering(ui.window.contentItem);
            mouseClick(rows()[0]);
            tryCompare(input(), "text", "hi @everyone and @ada ");
            tryVerify(() => !ui.shown("MentionPopup"));
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => bodies().length === 1, 10000);
            compare(bodies()[0], "hi @everyone and @ada");
        }

        function test_an_image_attachment_within_the_limit_and_one_byte_over() {
            open_group();
            const b = harness.bridge;
            const limit = 5242880;
            harness.choose_file(harness.write_image_file("too-big.png", 64, 32, limit + 1));
            mouseClick(ui.part("AttachImageButton"));
            tryCompare(b.conversation, "chat_error", "Attachment must be smaller than 5MB");
            tryVerify(() => ui.shown("ComposerErrorLine"));
            compare(ui.find(ui.part("ComposerErrorLine"), "NoticeText").text, "\u26A0  Attachment must be smaller than 5MB");
            verify(!ui.shown("AttachmentBar"));
            shot("composer-attachment-too-large");

            harness.choose_file(harness.write_image_file("just-fits.png", 64, 32, limit));
            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => ui.shown("AttachmentBar"), 10000);
            tryVerify(() => !ui.shown("ComposerErrorLine"));
            const thumbnail = ui.find(ui.part("AttachmentBar"), "AttachmentThumbnail");
            tryCompare(thumbnail, "status", Image.Ready);
            shot("composer-attachment");
            compare(harness.file_dialogs_shown(), 2);

            // "Remove" drops it; a closed dialog changes nothing.
            mouseClick(ui.part("AttachmentRemoveButton"));
            tryVerify(() => !ui.shown("AttachmentBar"));
            harness.choose_file("");
            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => harness.file_dialogs_shown() === 3);
            verify(!ui.shown("AttachmentBar") && !ui.shown("ComposerErrorLine"));

            // An attachment goes out with the next send, caption or not.
            harness.choose_file(harness.write_image_file("small.png", 40, 40, 0));
            mouseClick(ui.part("AttachImageButton"));
            tryVerify(() => ui.shown("AttachmentBar"), 10000);
            focus_input();
            harness.key_click(ui.window, Qt.Key_Return);
            tryVerify(() => rows().length === 1, 10000);
            verify(rows()[0].has_attachment);
            tryVerify(() => !ui.shown("AttachmentBar"), 10000);
        }

        // This machine has no microphone: the record button turns into the recording state, the
        // start fails with the real text, and the button turns back.
        function test_the_record_button_records_and_shows_why_no_recording_started() {
            // CI's machine has no microphone for this file: there the test must run, not pass over.
            if (harness.has_microphone()) {
                if (harness.environment_required()) fail("this machine has a microphone, and CI=true");
                skip("this machine has a microphone");
            }
            open_group();
            const b = harness.bridge;
            const button = ui.part("VoiceNoteButton");
            compare(button.recording, false);
            const idle_glyph = button.glyph;
            const seen = [];
            button.recordingChanged.connect(() => seen.push([button.recording, button.glyph]));
            mouseClick(button);
            tryVerify(() => ui.shown("ComposerErrorLine"), 10000);
            compare(ui.find(ui.part("ComposerErrorLine"), "NoticeText").text, "\u26A0  No microphone found.");
            compare(b.conversation.chat_error, "No microphone found.");
            compare(seen, [[true, "\u25A0"], [false, idle_glyph]]);
            compare(b.conversation.chat_recording, false);
            shot("composer-no-microphone");
        }

        function test_the_length_limit_counts_characters_data() {
            return [
                {tag: "4000 characters are sent", count: 4000, sent: true},
                {tag: "4001 characters stay", count: 4001, sent: false},
            ];
        }
        function test_the_length_limit_counts_characters(data) {
            open_group();
            const b = harness.bridge;
            // Two bytes each in UTF-8: the limit counts characters, not bytes; the blanks around
            // the text are not counted.
            const text = "ü".repeat(data.count);
            harness.insert_text(ui.window, "  " + text + "  ");
            harness.key_click(ui.window, Qt.Key_Return);
            if (data.sent) {
                tryVerify(() => bodies().length === 1, 10000);
                compare(bodies()[0], text);
                verify(!ui.shown("ComposerErrorLine"));
            } else {
                tryCompare(b.conversation, "chat_error", "Message is too long (max 4000 characters)");
                tryVerify(() => ui.shown("ComposerErrorLine"));
                compare(ui.find(ui.part("ComposerErrorLine"), "NoticeText").text,
                        "\u26A0  Message is too long (max 4000 characters)");
                compare(b.conversation.composer_text, "  " + text + "  ");
                compare(bodies().length, 0);
                shot("composer-too-long");
            }
        }
    }
}
