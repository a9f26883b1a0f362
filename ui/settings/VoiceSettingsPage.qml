import QtQuick
import QtQuick.Controls
import Quorvane

// Voice & audio: the microphone and the speaker for the next call, and the noise gate, which
// applies at once. The device lists follow the devices that come and go while the settings are
// open; a click saves the device's id, so two devices of one name are two choices.
SettingsCard {
    id: page
    objectName: "VoiceSettingsPage"
    readonly property UserSettingsArea s: settings
    //! The gate the slider shows while it is being moved (the window commits it on its own beat).
    property real pending_noise_gate: 0
    signal noise_gate_moved(real value)

    SettingsSectionCaption {
        width: page.inner_width
        text: "Voice & audio"
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    FieldCaption { width: page.inner_width; text: "Microphone"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    DeviceList {
        width: page.inner_width
        list_name: "InputDeviceList"
        empty_text: "No input devices found."
        devices: page.s ? page.s.input_devices : null
        onChosen: (value) => page.s.choose_input_device(value)
    }
    FieldCaption { width: page.inner_width; text: "Speaker"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    DeviceList {
        width: page.inner_width
        list_name: "OutputDeviceList"
        empty_text: "No output devices found."
        devices: page.s ? page.s.output_devices : null
        onChosen: (value) => page.s.choose_output_device(value)
    }
    SettingsText {
        width: page.inner_width
        text: "Device choice applies the next time you start or accept a call."
        font.pixelSize: Theme.font_fixed_11
    }
    StaticBlock { width: page.inner_width }
    FieldCaption { width: page.inner_width; text: "Noise gate sensitivity"; Accessible.role: Accessible.StaticText; Accessible.name: text }
    Slider {
        id: gate
        objectName: "NoiseGateSlider"
        width: page.inner_width
        from: 0
        to: 0.03
        stepSize: 0.001
        value: page.pending_noise_gate
        activeFocusOnTab: true
        Accessible.name: "Noise gate sensitivity"
        Keys.onPressed: (event) => WindowKeys.take(event, Window.window)
        // The window sends the value on its own beat; the page only hands it over.
        onMoved: page.noise_gate_moved(value)
    }
    Item {
        width: page.inner_width
        height: Math.max(off.implicitHeight, value_text.implicitHeight, aggressive.implicitHeight)
        SettingsText { id: off; text: "Off"; wrapMode: Text.NoWrap; font.pixelSize: Theme.font_fixed_10 }
        SettingsText {
            id: value_text
            objectName: "NoiseGateValue"
            x: (parent.width - width) / 2
            text: page.s ? page.s.noise_gate_text : ""
            wrapMode: Text.NoWrap
            font.pixelSize: Theme.font_fixed_11
            color: Theme.text
        }
        SettingsText {
            id: aggressive
            x: parent.width - width
            text: "Aggressive"
            wrapMode: Text.NoWrap
            font.pixelSize: Theme.font_fixed_10
        }
    }
    SettingsText {
        width: page.inner_width
        text: "Cuts background hiss between words. Applies live, even mid-call."
        font.pixelSize: Theme.font_fixed_11
    }
    SettingsText {
        width: page.inner_width
        text: "Your voice is cleaned up on this computer: low rumble is cut, loud and quiet speech are evened out and harsh highs are softened. Nothing leaves it for that."
        font.pixelSize: Theme.font_fixed_11
    }

    // One direction's devices, "System default" first; the text stands in for an empty list.
    component DeviceList: Column {
        id: list
        property string list_name: ""
        property string empty_text: ""
        property var devices: null
        signal chosen(string value)
        objectName: list_name
        spacing: 2
        SettingsText {
            visible: rows.count === 0
            width: list.width
            text: list.empty_text
            wrapMode: Text.NoWrap
        }
        Repeater {
            id: rows
            model: list.devices
            DeviceRow {
                required property var model
                objectName: "Device_" + model.label
                width: list.width
                label: model.label
                selected: model.selected
                onClicked: list.chosen(model.value)
            }
        }
    }
}
