import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The Voice & Video tab against a private PulseAudio server: the microphone and the speaker
// listed by Qt's device layer, chosen with a click and kept in the settings file, a saved device
// that is gone, and the noise gate's slider stored on the window's beat.
Item {
    id: root
    width: 1180
    height: 760
    Component { id: main_window; Main {} }

    TestCase {
        id: test
        name: "VoiceSettings"
        when: windowShown

        property ScreenDriver ui: ScreenDriver { test: test }
        property SettingsDriver settings: SettingsDriver { test: test; ui: test.ui }
        property string no_audio: ""

        // The program runs the private server from its start (tests/ui/CMakeLists.txt).
        function initTestCase() { no_audio = harness.private_audio_failure(); }
        function init() {
            if (no_audio !== "") skip("no private PulseAudio server: " + no_audio);
            harness.restart();
        }

        function labels(model) { return harness.row_values(model, "label"); }
        function chosen(model) {
            const all = labels(model);
            const picked = harness.row_values(model, "selected");
            return all.filter((l, i) => picked[i] === "true");
        }

        function test_microphone_and_speaker_are_chosen_from_the_devices() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
            tryVerify(() => labels(b.input_devices).indexOf("Test_Mic") >= 0, 10000, "the microphone is listed");
            verify(labels(b.output_devices).indexOf("Test_Speakers") >= 0);
            compare(labels(b.input_devices)[0], "System default");
            compare(chosen(b.input_devices), ["System default"]);
            harness.screenshot(w, "voice-devices");

            settings.click(settings.find("Device_Test_Mic"));
            tryVerify(() => chosen(b.input_devices).join() === "Test_Mic", 5000);
            settings.click(Tree.find(settings.find("OutputDeviceList"), "Device_Test_Speakers"));
            tryVerify(() => chosen(b.output_devices).join() === "Test_Speakers", 5000);
            verify(settings.find("Device_Test_Mic").selected);
            tryVerify(() => {
                const file = harness.data_file("settings.json");
                return file.indexOf("\"input_device\": \"Test_Mic\"") >= 0 ||
                       file.indexOf("\"input_device\":\"Test_Mic\"") >= 0;
            }, 5000, "the choice is saved");

            // "System default" takes the choice back.
            settings.click(Tree.find(settings.find("InputDeviceList"), "Device_System default"));
            tryVerify(() => chosen(b.input_devices).join() === "System default", 5000);
        }

        function test_a_saved_device_that_is_gone_shows_as_such() {
            harness.restart_with_files({"settings.json": '{"input_device": "Old USB Mic"}'});
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
            tryVerify(() => chosen(b.input_devices).join() === "Old USB Mic (not found)", 10000);
            verify(labels(b.input_devices).indexOf("Test_Mic") >= 0);
        }

        function test_the_noise_gate_is_stored_on_the_windows_beat() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
            tryCompare(settings.find("NoiseGateValue"), "text", "0.008", 5000);
            const slider = settings.find("NoiseGateSlider");
            slider.forceActiveFocus();
            for (let i = 0; i < 4; ++i) harness.key_click(w, Qt.Key_Right);
            tryCompare(settings.find("NoiseGateValue"), "text", "0.012", 5000);
            tryVerify(() => /"noise_gate":\s*0\.012/.test(harness.data_file("settings.json")), 5000);
            // All the way down is off.
            for (let i = 0; i < 20; ++i) harness.key_click(w, Qt.Key_Left);
            tryCompare(settings.find("NoiseGateValue"), "text", "Off", 5000);
        }
    }
}
