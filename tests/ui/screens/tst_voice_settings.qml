import QtQuick
import QtTest
import "../tree.js" as Tree
import Quorvane

// The Voice & Video tab against a private PulseAudio server: the microphone and the speaker
// listed by Qt's device layer, chosen with a click and kept in the settings file by id, devices
// that come and go while the page is open, a saved device that is gone, and the noise gate's
// slider stored on the window's beat.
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
        // Under CI=true a missing server fails the file instead of skipping its cases.
        function initTestCase() {
            no_audio = harness.private_audio_failure();
            if (no_audio !== "" && harness.environment_required()) fail("no private PulseAudio server: " + no_audio);
        }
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
            tryVerify(() => labels(b.user_settings.input_devices).indexOf("Test_Mic") >= 0, 10000, "the microphone is listed");
            verify(labels(b.user_settings.output_devices).indexOf("Test_Speakers") >= 0);
            compare(labels(b.user_settings.input_devices)[0], "System default");
            compare(chosen(b.user_settings.input_devices), ["System default"]);
            harness.screenshot(w, "voice-devices");

            settings.click(settings.find("Device_Test_Mic"));
            tryVerify(() => chosen(b.user_settings.input_devices).join() === "Test_Mic", 5000);
            settings.click(Tree.find(settings.find("OutputDeviceList"), "Device_Test_Speakers"));
            tryVerify(() => chosen(b.user_settings.output_devices).join() === "Test_Speakers", 5000);
            verify(settings.find("Device_Test_Mic").selected);
            // Kept by the device's id (the server's source name), not its description.
            tryVerify(() => /"input_device":\s*"mic"/.test(harness.data_file("settings.json")), 5000,
                      "the choice is saved");

            // "System default" takes the choice back.
            settings.click(Tree.find(settings.find("InputDeviceList"), "Device_System default"));
            tryVerify(() => chosen(b.user_settings.input_devices).join() === "System default", 5000);
        }

        function test_a_saved_device_that_is_gone_shows_as_such() {
            harness.restart_with_files({"settings.json": '{"input_device": "Old USB Mic"}'});
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
            tryVerify(() => chosen(b.user_settings.input_devices).join() === "Old USB Mic (not found)", 10000);
            verify(labels(b.user_settings.input_devices).indexOf("Test_Mic") >= 0);
        }

        // A null sink of the private server described `description`.
        function load_sink(name, description) {
            const index = harness.load_audio_module("module-null-sink sink_name=" + name +
                                                    " sink_properties=device.description=" + description);
            verify(index >= 0, "the sink " + name + " loads");
            return index;
        }
        function twin_rows() { return Tree.find_all(settings.find("OutputDeviceList"), "Device_Twin_Headset"); }
        function open_voice_page() {
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
        }

        // Two headsets of one name are two rows; a click highlights the one clicked, and the
        // file keeps that device's id.
        function test_two_speakers_of_one_name_are_two_choices() {
            load_sink("twin_a", "Twin_Headset");
            load_sink("twin_b", "Twin_Headset");
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            open_voice_page();
            tryVerify(() => twin_rows().length === 2, 10000, "both headsets are listed");
            settings.click(twin_rows()[1]);
            tryVerify(() => twin_rows()[1].selected, 5000, "the clicked row is highlighted");
            compare(twin_rows()[0].selected, false, "its twin is not");
            compare(chosen(b.user_settings.output_devices), ["Twin_Headset"]);
            const values = harness.row_values(b.user_settings.output_devices, "value");
            const picked = harness.row_values(b.user_settings.output_devices, "selected");
            compare(values.filter((v, i) => picked[i] === "true"), ["twin_b"]);
            tryVerify(() => /"output_device":\s*"twin_b"/.test(harness.data_file("settings.json")), 5000,
                      "the choice is saved by its id");
            // The other one takes the choice over.
            settings.click(twin_rows()[0]);
            tryVerify(() => twin_rows()[0].selected && !twin_rows()[1].selected, 5000);
        }

        // A device plugged in or pulled out while the page is open shows at once; a chosen one
        // that goes stays the choice, marked as not found.
        function test_devices_that_come_and_go_show_while_the_page_is_open() {
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            open_voice_page();
            tryVerify(() => labels(b.user_settings.output_devices).indexOf("Test_Speakers") >= 0, 10000);
            verify(labels(b.user_settings.output_devices).indexOf("USB_Headset") < 0);
            const headset = load_sink("usb_headset", "USB_Headset");
            tryVerify(() => labels(b.user_settings.output_devices).indexOf("USB_Headset") >= 0, 5000, "a new sink is listed");
            settings.click(Tree.find(settings.find("OutputDeviceList"), "Device_USB_Headset"));
            tryVerify(() => chosen(b.user_settings.output_devices).join() === "USB_Headset", 5000);
            const mic = harness.load_audio_module("module-null-source source_name=usb_mic description=USB_Mic");
            verify(mic >= 0, "the source loads");
            tryVerify(() => labels(b.user_settings.input_devices).indexOf("USB_Mic") >= 0, 5000, "a new source is listed");
            harness.unload_audio_module(mic);
            tryVerify(() => labels(b.user_settings.input_devices).indexOf("USB_Mic") < 0, 5000, "a source that goes leaves");
            harness.unload_audio_module(headset);
            tryVerify(() => chosen(b.user_settings.output_devices).join() === "usb_headset (not found)", 5000,
                      "the chosen sink that went shows as not found");
            verify(labels(b.user_settings.output_devices).indexOf("USB_Headset") < 0);
        }

        // A choice saved as a name (before devices had ids) picks the first device of that name
        // and no other.
        function test_a_name_saved_before_ids_picks_one_device() {
            harness.restart_with_files({"settings.json": '{"output_device": "Twin_Headset"}'});
            load_sink("twin_a", "Twin_Headset");
            load_sink("twin_b", "Twin_Headset");
            settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            open_voice_page();
            tryVerify(() => twin_rows().length === 2, 10000);
            tryVerify(() => twin_rows()[0].selected, 5000);
            compare(twin_rows()[1].selected, false);
            compare(chosen(b.user_settings.output_devices), ["Twin_Headset"]);
        }

        function test_the_noise_gate_is_stored_on_the_windows_beat() {
            const w = settings.signed_in(main_window, root, "writer");
            const b = harness.bridge;
            settings.open_settings();
            settings.tab("NavVoice", "VoiceSettingsPage");
            // The threshold reads as the level below which sound is cut.
            tryCompare(settings.find("NoiseGateValue"), "text", "Cuts sound under \u221242 dB", 5000);
            const slider = settings.find("NoiseGateSlider");
            slider.forceActiveFocus();
            for (let i = 0; i < 4; ++i) harness.key_click(w, Qt.Key_Right);
            tryCompare(settings.find("NoiseGateValue"), "text", "Cuts sound under \u221238 dB", 5000);
            tryVerify(() => /"noise_gate":\s*0\.012/.test(harness.data_file("settings.json")), 5000);
            // All the way down is off.
            for (let i = 0; i < 20; ++i) harness.key_click(w, Qt.Key_Left);
            tryCompare(settings.find("NoiseGateValue"), "text", "Off", 5000);
        }
    }
}
