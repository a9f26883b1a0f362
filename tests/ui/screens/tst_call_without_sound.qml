import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// "Call" and "Join voice" on a computer without sound devices, on the real clients and the
// loopback backend: a private PulseAudio server with no device at all (its CTest entry), or no
// sound server to reach (the "_no_server" entry). The window says what is missing and what to
// do, where the other call or join failures show, and nothing starts: no call or join reaches
// the backend, no card shows.
Item {
    id: root
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "CallWithoutSound"
        when: windowShown
        property TwoClients two: TwoClients { test: test }

        function init() {
            const failure = harness.private_audio_failure();
            if (failure === "") return;
            if (harness.environment_required()) fail(failure);
            skip(failure);
        }

        // The rows that add a device need the private server this run was given: with one, each
        // runs (a device that does not load fails it); without one, only the row that adds none.
        function with_server(cases) {
            return harness.sound_server_runs() ? cases : cases.filter(c => c[1] === "");
        }
        function add_device(tag, module, listed) {
            verify(harness.load_audio_module(module) >= 0, tag + ": the private server takes " + module);
            tryVerify(() => harness.has_microphone() === listed, 10000, tag + ": the device is listed");
        }

        function notice(w) {
            const text = Tree.find(w.contentItem, "NoticeText");
            return text !== null && text.visible ? text.text : "";
        }
        function click_call(w) {
            const loader = Tree.find(w.contentItem, "CallButton");
            tryVerify(() => loader.active && loader.item !== null, 10000, "Call shows");
            mouseClick(loader.item);
        }

        // The call catalogue's rows of the client's own words: not the one that frames the
        // backend's refusal of a call, which any refusal would match.
        function own_call_rows() {
            return harness.status_patterns("call").map(p => new RegExp(p)).filter(p => !p.test("Call failed: \u0001"));
        }

        function test_call_says_what_is_missing() {
            harness.restart_two();
            two.open(main_window, root, "ann", "ben");
            two.open_direct();
            const a = harness.bridge, b = harness.second_bridge;
            // The devices a test adds to the empty server; without a server none can be added.
            const cases = with_server([
                // tag, module, microphone listed after it, what the window says
                ["nothing", "", false,
                 "No microphone or speaker found. Plug one in or check your sound settings, then call again."],
                ["a microphone alone", "module-null-source source_name=lone_mic description=Lone_Mic", true,
                 "No speaker or headphones found. Plug them in or pick another output in Settings, then call again."],
            ]);
            for (const [tag, module, listed, said] of cases) {
                if (module !== "") add_device(tag, module, listed);
                click_call(two.first);
                tryCompare(a.conversation, "chat_error", said, 10000, tag);
                tryVerify(() => notice(two.first) === "\u26A0  " + said, 5000, tag + ": " + notice(two.first));
                verify(notice(two.first).indexOf("Call failed") < 0, tag);
                verify(own_call_rows().some(p => p.test(said)), tag + ": the line is a row of the call catalogue");
                // Nothing started: the backend heard of no call, no card shows, Ben's window is quiet.
                compare(harness.requests_to("POST", "/calls"), 0, tag);
                verify(!a.call.call_present, tag);
                verify(!b.call.call_present && !b.call.call_incoming, tag);
                compare(Tree.part(two.first.contentItem, "CallBand").height, 0, tag + ": no call card");
                waitForRendering(two.first.contentItem);
                harness.screenshot(two.first, "call-without-sound-" + tag.replace(/ /g, "-"));
            }
        }

        // "Join voice" likewise: the backend hears of no join, so nobody sees the user in the room,
        // and the refusal says what is missing where a refused join shows.
        function test_joining_a_voice_room_says_what_is_missing() {
            harness.restart_two();
            two.open(main_window, root, "ann", "ben");
            const group = two.open_group("Pair");
            const a = harness.bridge, b = harness.second_bridge;
            const cases = with_server([
                ["nothing", "", false,
                 "No microphone or speaker found. Plug one in or check your sound settings, then join again."],
                ["a microphone alone", "module-null-source source_name=lone_mic description=Lone_Mic", true,
                 "No speaker or headphones found. Plug them in or pick another output in Settings, then join again."],
            ]);
            for (const [tag, module, listed, said] of cases) {
                if (module !== "") add_device(tag, module, listed);
                const button = Tree.part(two.first.contentItem, "VoiceJoinButton");
                tryCompare(button, "label", "Join voice", 10000, tag);
                mouseClick(button);
                tryCompare(a.home, "server_error", said, 10000, tag);
                tryCompare(Tree.part(two.first.contentItem, "ChatHeaderInfoA"), "text", said, 10000, tag);
                verify(harness.status_patterns("room").some(p => new RegExp(p).test(a.conversation.voice_status)),
                       tag + ": the line is a row of the room catalogue");
                tryCompare(a, "toast_text", said, 15000, tag);
                compare(button.label, "Join voice", tag);
                compare(harness.requests_to("POST", "/conversations/" + group + "/voice/join"), 0, tag);
                verify(a.conversation.voice_participant_names === "" && b.conversation.voice_participant_names === "", tag);
                waitForRendering(two.first.contentItem);
                harness.screenshot(two.first, "join-voice-without-sound-" + tag.replace(/ /g, "-"));
            }
        }
    }
}
