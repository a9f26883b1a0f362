import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// A voice note from the record button to the other side, against a private PulseAudio server
// whose microphone plays a tone: the running time while it records, the note waiting in the
// composer with its length, and the player (no picture, no "[loading image...]") on both sides.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VoiceNotes"
        when: windowShown

        property TwoClients two: TwoClients { test: test }
        property string no_audio: ""

        // The program runs the private server from its start (tests/ui/CMakeLists.txt).
        // Under CI=true a missing server fails the file instead of skipping its cases.
        function initTestCase() {
            no_audio = harness.private_audio_failure();
            if (no_audio !== "" && harness.environment_required()) fail("no private PulseAudio server: " + no_audio);
        }
        function init() {
            if (no_audio !== "") skip("no private PulseAudio server: " + no_audio);
            harness.restart_two();
            two.open(main_window, root, "ann", "ben");
        }

        function rows(w) { return two.find_all(w.contentItem, "MessageListRow").filter(r => r.message_id !== "" && !r.is_system); }

        function test_a_voice_note_is_timed_labelled_and_played_on_both_sides() {
            two.open_group("Pair");
            const w = two.first, b = harness.bridge;
            two.activate(w);
            const button = two.part(w, "VoiceNoteButton");
            mouseClick(button);
            tryCompare(b.conversation, "chat_recording", true, 10000);
            // The time runs while it records.
            tryVerify(() => two.part(w, "RecordingTime") !== null, 5000, "the recording time shows");
            const clock = two.part(w, "RecordingTime");
            compare(clock.text, "0:00");
            tryCompare(clock, "text", "0:01", 5000);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "voice-note-recording");
            mouseClick(two.part(w, "VoiceNoteButton"));
            tryCompare(b.conversation, "chat_recording", false, 10000);
            verify(two.part(w, "RecordingTime") === null);

            // Waiting to be sent, it says what it is and how long it runs: no empty picture.
            tryVerify(() => two.part(w, "AttachmentBar") !== null, 10000, "the note waits in the composer");
            const bar = two.part(w, "AttachmentBar");
            const label = two.find(bar, "AttachmentLabel");
            verify(/^Voice note · 0:0[1-9]$/.test(label.text), label.text);
            compare(harness.accessible_text(label, "name"), label.text);
            verify(!two.find(bar, "AttachmentThumbnail").visible);
            verify(two.find(bar, "VoiceNoteMark").visible);
            waitForRendering(w.contentItem);
            harness.screenshot(w, "voice-note-attached");

            harness.key_click(w, Qt.Key_Return);
            tryVerify(() => two.part(w, "AttachmentBar") === null, 10000);
            // Both sides show the player alone.
            for (const side of [two.first, two.second]) {
                tryVerify(() => rows(side).some(r => Tree.loaded(r, "VoiceMessageBubble") !== null), 20000,
                          "the voice message shows");
                const r = rows(side).filter(r => Tree.loaded(r, "VoiceMessageBubble") !== null)[0];
                for (const stray of ["ImageLoadingText", "ImageAttachmentPreview", "MessageBodyPart"])
                    verify(!Tree.loaded(r, stray), stray + " beside the voice message");
            }
            waitForRendering(two.second.contentItem);
            harness.screenshot(two.second, "voice-note-received");
        }
    }
}
